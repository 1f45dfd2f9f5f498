// Child program of the process-end cases: loads CXSHLSTB.DLL from a case folder, makes
// the first request so that a watcher runs, and then frees the stub or ends the process
// at the moment the case names. Exit code 0 when everything it saw was right.
//   shlstub_host <case> <case folder>
//   free-watching     FreeLibrary while the watcher sleeps; the real extension, which
//                     may not be unloaded, stays; the process lives on past the
//                     watcher's next question
//   free-unloadable   FreeLibrary while the watcher sleeps; the real extension, which
//                     may be unloaded, goes with the stub
//   exit-watching     ExitProcess while the watcher sleeps
//   free-in-lock      FreeLibrary while the watcher holds the lock (asking its second
//                     question, which takes 3 s)
//   exit-in-lock      ExitProcess at the same moment
#include <windows.h>

#include <stdio.h>
#include <string.h>

#include <string>

#include "tests/shlstub/fixture.h"

namespace {

int Fail(int code, const char *what)
{
    fprintf(stderr, "shlstub_host: %s\n", what);
    return code;
}

// The process's HKEY_CLASSES_ROOT mapped to a key of its own under
// HKCU\Software\CorvexTests\shlhost-<pid>, which the parent deletes.
bool Register(const std::string &stubPath)
{
    std::string path = "Software\\CorvexTests\\shlhost-" + std::to_string(GetCurrentProcessId());
    HKEY classes = nullptr, key = nullptr;
    if (RegCreateKeyA(HKEY_CURRENT_USER, path.c_str(), &classes) != ERROR_SUCCESS ||
        RegOverridePredefKey(HKEY_CLASSES_ROOT, classes) != ERROR_SUCCESS ||
        RegCreateKeyA(HKEY_CLASSES_ROOT, StubClassKey, &key) != ERROR_SUCCESS)
        return false;
    LONG result = RegSetValueExA(key, nullptr, 0, REG_SZ,
                                 reinterpret_cast<const BYTE *>(stubPath.c_str()),
                                 DWORD(stubPath.size() + 1));
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 3)
        return Fail(2, "usage: shlstub_host <case> <folder>");
    std::string mode = argv[1], dir = std::string(argv[2]) + "\\";
    std::string record = dir + "record.txt";
    SetEnvironmentVariableA("CXSHLEX1_RECORD", record.c_str());
    bool inLock = mode == "free-in-lock" || mode == "exit-in-lock";
    if (mode == "free-unloadable" || inLock)
        SetEnvironmentVariableA("CXSHLEX1_UNLOAD", "1");
    if (inLock)
        SetEnvironmentVariableA("CXSHLEX1_ASK_MS", "3000");

    if (!Register(dir + "CXSHLSTB.DLL"))
        return Fail(3, "cannot register the class");
    LoadedStub stub = LoadStub(dir + "CXSHLSTB.DLL");
    if (stub.getClassObject == nullptr)
        return Fail(4, "cannot load the stub");
    void *object = nullptr;
    if (stub.getClassObject(StubClass, IID_IClassFactory, &object) != S_OK)
        return Fail(5, "the first request failed");
    if (!WaitForStartedThread(record, 15000))
        return Fail(9, "no watcher started");

    if (inLock) {
        // The second "ask" is the watcher's question under the lock; it takes 3 s.
        if (!WaitForLines(record, "ask", 2, 15000))
            return Fail(6, "the watcher did not ask twice");
        Sleep(300);
    }
    if (mode == "exit-watching" || mode == "exit-in-lock") {
        ExitProcess(0);
    }
    FreeLibrary(stub.module);
    if (mode == "free-unloadable")
        return RealExtensionLoaded() ? Fail(7, "the real extension stayed loaded") : 0;
    if (!RealExtensionLoaded())
        return Fail(8, "the real extension was freed although it may not be unloaded");
    if (mode == "free-watching")
        Sleep(8000);  // a watcher still alive would wake in freed code
    return 0;
}
