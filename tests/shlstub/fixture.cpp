// Case folders, the stand-in's record and settings, and the stub loaded by hand.
#include "tests/shlstub/fixture.h"

#include <stdio.h>

#include <fstream>

#include "base/names.h"

const CLSID StubClass = {0x3f8a61d4, 0x5c27, 0x11ce, {0x8b, 0x14, 0x6a, 0x7c, 0x2e, 0x91, 0xd0, 0xf0}};
const char StubClassKey[] = "CLSID\\" STUB_CLASS_ID "\\InProcServer32";
const char StubClassText[] = "{3F8A61D4-5C27-11CE-8B14-6A7C2E91D0F0}";

std::string WindowsPath(const char *path)
{
    // "/build/x.dll" becomes "Z:\build\x.dll"; a path that does not begin with a slash gets no
    // drive and only has its slashes turned.
    std::string result = path[0] == '/' ? std::string("Z:") + path : std::string(path);
    for (char &c : result)
        if (c == '/')
            c = '\\';
    return result;
}

std::string HostProgram()
{
    return WindowsPath(CX_SHLSTUB_HOST);
}

CaseFolder MakeCaseFolder(const char *name, const char *variant)
{
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    // GetTempPathA ends its result with a backslash, so none is added. The process id keeps test
    // processes running at the same time apart.
    std::string base = std::string(temp) + "cxshlstub-" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(base.c_str(), nullptr);
    CaseFolder folder;
    folder.dir = base + "\\" + name + "\\";
    CreateDirectoryA(folder.dir.c_str(), nullptr);
    folder.stub = folder.dir + STUB_LIBRARY_NAME;
    folder.record = folder.dir + "record.txt";
    CopyFileA(WindowsPath(CX_SHLSTUB_DLL).c_str(), folder.stub.c_str(), FALSE);
    if (variant != nullptr) {
        std::string real = WindowsPath(CX_SHLEX1_DIR) + "\\" + variant + "\\cxshlex1.dll";
        CopyFileA(real.c_str(), (folder.dir + REAL_EXTENSION_NAME).c_str(), FALSE);
    }
    // Lines left by an earlier case of the same name would be counted as this one's.
    DeleteFileA(folder.record.c_str());
    SetEnvironmentVariableA("CXSHLEX1_RECORD", folder.record.c_str());
    return folder;
}

void RemoveCaseFolder(const CaseFolder &folder)
{
    for (const char *file : {STUB_LIBRARY_NAME, REAL_EXTENSION_NAME, "record.txt"})
        DeleteFileA((folder.dir + file).c_str());
    RemoveDirectoryA(folder.dir.c_str());
    // The process's own cxshlstub-<pid> folder goes with its last case folder (it stays
    // while another is in it); a process that was killed leaves it to the run's clean-up
    // (tests/support/cleanup.cpp).
    std::string base = folder.dir.substr(0, folder.dir.size() - 1);
    // The trailing separator was dropped first, so the last backslash is the one before the case
    // name: "T\cxshlstub-12\com" gives "T\cxshlstub-12". RemoveDirectoryA fails on a folder that
    // is not empty.
    RemoveDirectoryA(base.substr(0, base.find_last_of('\\')).c_str());
}

void SetStandIn(const char *name, const char *value)
{
    SetEnvironmentVariableA(name, value);
}

void ClearStandInSettings()
{
    for (const char *name : {"CXSHLEX1_UNLOAD", "CXSHLEX1_RESULT", "CXSHLEX1_ASK_MS",
                             "CXSHLEX1_GET_MS", "CXSHLEX1_RECORD"})
        SetEnvironmentVariableA(name, nullptr);
}

std::vector<std::string> ReadRecord(const std::string &path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

int CountLines(const std::vector<std::string> &record, const std::string &line)
{
    int count = 0;
    for (const std::string &each : record)
        count += each == line;
    return count;
}

std::vector<std::string> Loads(const std::vector<std::string> &record)
{
    std::vector<std::string> loads;
    for (const std::string &line : record)
        if (line == "attach" || line == "detach")
            loads.push_back(line);
    return loads;
}

bool RealExtensionLoaded()
{
    return GetModuleHandleA(REAL_EXTENSION_NAME) != nullptr;
}

long WaitUntilFreed(DWORD limit)
{
    DWORD start = GetTickCount();
    while (RealExtensionLoaded()) {
        // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // is 32 ms. The condition is tested before the limit, so even a limit of 0 looks once.
        if (GetTickCount() - start > limit)
            return -1;
        Sleep(20);
    }
    return long(GetTickCount() - start);
}

bool WaitForLines(const std::string &record, const char *line, int count, DWORD limit)
{
    DWORD start = GetTickCount();
    // More lines than asked for also end the wait, since some may arrive between two looks.
    while (CountLines(ReadRecord(record), line) < count) {
        if (GetTickCount() - start > limit)
            return false;
        Sleep(20);
    }
    return true;
}

bool WaitForStartedThread(const std::string &record, DWORD limit)
{
    DWORD start = GetTickCount();
    for (;;) {
        std::vector<std::string> lines = ReadRecord(record);
        bool started = false;
        for (const std::string &line : lines) {
            // Each load starts the search afresh: "attach, thread, detach, attach" is not yet a
            // started thread, and one more "thread" makes it so.
            if (line == "attach")
                started = false;
            else if (line == "thread")
                started = true;
        }
        if (started)
            return true;
        if (GetTickCount() - start > limit)
            return false;
        Sleep(5);
    }
}

LoadedStub LoadStub(const std::string &path)
{
    LoadedStub stub;
    stub.module = LoadLibraryA(path.c_str());
    // All three members stay null when the load fails. An export that is not found leaves just its
    // own pointer null, so callers check the one they need. The module stays loaded until the
    // caller frees it.
    if (stub.module == nullptr)
        return stub;
    stub.getClassObject = reinterpret_cast<GetClassObjectEntry>(
        reinterpret_cast<void *>(GetProcAddress(stub.module, "DllGetClassObject")));
    stub.canUnloadNow = reinterpret_cast<CanUnloadNowEntry>(
        reinterpret_cast<void *>(GetProcAddress(stub.module, "DllCanUnloadNow")));
    return stub;
}
