// Stand-in for the real shell extension cxshlex1.dll: an in-process COM server whose
// answers the test sets through the environment, and which appends what happens to it
// to a record file, one line each: "attach", "detach", "thread" (a thread of the process
// has started while it is loaded), "get <class id>", "ask".
//   CXSHLEX1_RECORD   the record file
//   CXSHLEX1_UNLOAD   "1": DllCanUnloadNow answers S_OK; "once": S_OK this time and
//                     S_FALSE from then on (it sets itself to "0"); otherwise S_FALSE
//   CXSHLEX1_RESULT   an HRESULT in hex that DllGetClassObject returns instead of its
//                     class factory
//   CXSHLEX1_ASK_MS, CXSHLEX1_GET_MS   pauses inside DllCanUnloadNow / DllGetClassObject
// Built with CXSHLEX1_WITHOUT_GET_CLASS_OBJECT or CXSHLEX1_WITHOUT_CAN_UNLOAD_NOW it
// lacks that entry.
#include <windows.h>
#include <objbase.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

bool Setting(const char *name, char *value, DWORD size)
{
    DWORD length = GetEnvironmentVariableA(name, value, size);
    return length > 0 && length < size;
}

void Record(const char *line)
{
    char path[MAX_PATH];
    if (!Setting("CXSHLEX1_RECORD", path, sizeof path))
        return;
    HANDLE file = CreateFileA(path, FILE_APPEND_DATA,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    char text[128];
    int length = snprintf(text, sizeof text, "%s\n", line);
    DWORD written = 0;
    WriteFile(file, text, DWORD(length), &written, nullptr);
    CloseHandle(file);
}

void Pause(const char *name)
{
    char value[16];
    if (Setting(name, value, sizeof value))
        Sleep(DWORD(strtoul(value, nullptr, 10)));
}

// One object of the class, and its factory; both live as long as the library.
class Object : public IUnknown {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void **out) override
    {
        *out = IsEqualIID(iid, IID_IUnknown) ? this : nullptr;
        return *out != nullptr ? S_OK : E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
} object;

class Factory : public IClassFactory {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void **out) override
    {
        bool known = IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory);
        *out = known ? this : nullptr;
        return known ? S_OK : E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown *outer, REFIID iid, void **out) override
    {
        *out = nullptr;
        if (outer != nullptr)
            return CLASS_E_NOAGGREGATION;
        return object.QueryInterface(iid, out);
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
} factory;

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        Record("attach");
    else if (reason == DLL_PROCESS_DETACH)
        Record("detach");
    else if (reason == DLL_THREAD_ATTACH)
        Record("thread");
    return TRUE;
}

#ifndef CXSHLEX1_WITHOUT_GET_CLASS_OBJECT
extern "C" __declspec(dllexport) HRESULT WINAPI DllGetClassObject(REFCLSID classId, REFIID iid,
                                                                  void **out)
{
    // Written out here rather than by ole32's StringFromGUID2: a stand-in that imports
    // ole32 loads and unloads it with itself, from the stub's watcher thread too.
    const GUID &g = classId;
    char line[64];
    snprintf(line, sizeof line, "get {%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
             (unsigned long)g.Data1, g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2],
             g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    Record(line);
    Pause("CXSHLEX1_GET_MS");
    char value[32];
    if (Setting("CXSHLEX1_RESULT", value, sizeof value)) {
        *out = nullptr;
        return HRESULT(strtoul(value, nullptr, 16));
    }
    return factory.QueryInterface(iid, out);
}
#endif

#ifndef CXSHLEX1_WITHOUT_CAN_UNLOAD_NOW
extern "C" __declspec(dllexport) HRESULT WINAPI DllCanUnloadNow()
{
    Record("ask");
    Pause("CXSHLEX1_ASK_MS");
    char value[8];
    if (!Setting("CXSHLEX1_UNLOAD", value, sizeof value))
        return S_FALSE;
    if (strcmp(value, "once") == 0) {
        SetEnvironmentVariableA("CXSHLEX1_UNLOAD", "0");
        return S_OK;
    }
    return strcmp(value, "1") == 0 ? S_OK : S_FALSE;
}
#endif
