// What the stub library's tests share: the built files, a case folder holding a copy of
// CXSHLSTB.DLL with a chosen cxshlex1.dll stand-in, the stand-in's record, and the stub
// loaded by hand.
#pragma once

#include <windows.h>
#include <objbase.h>

#include <string>
#include <vector>

typedef HRESULT(STDAPICALLTYPE *GetClassObjectEntry)(REFCLSID, REFIID, LPVOID *);
typedef HRESULT(STDAPICALLTYPE *CanUnloadNowEntry)(void);

// The class the stub serves, and the key whose default value registers it.
extern const CLSID StubClass;
extern const char StubClassKey[];     // under HKEY_CLASSES_ROOT, ...\InProcServer32
extern const char StubClassText[];    // "{3F8A61D4-...}" as the stand-in records it

// A Windows path for a path of the build (drive Z: under Wine).
std::string WindowsPath(const char *path);
std::string HostProgram();  // the child program of the process-end cases

// A fresh folder %TEMP%\cxshlstub-<pid>\<name>\ with CXSHLSTB.DLL and, unless `variant`
// is null, cxshlex1\<variant>\cxshlex1.dll ("full", "no-get-class-object",
// "no-can-unload-now"). Points the stand-in's record at record.txt in it.
struct CaseFolder {
    std::string dir;     // with its trailing separator
    std::string stub;    // dir + "CXSHLSTB.DLL"
    std::string record;  // dir + "record.txt"
};
CaseFolder MakeCaseFolder(const char *name, const char *variant);
void RemoveCaseFolder(const CaseFolder &folder);

// The stand-in's settings (CXSHLEX1_*); all cleared by ClearStandInSettings.
void SetStandIn(const char *name, const char *value);
void ClearStandInSettings();

std::vector<std::string> ReadRecord(const std::string &path);
int CountLines(const std::vector<std::string> &record, const std::string &line);
// Only the "attach" and "detach" lines, in order.
std::vector<std::string> Loads(const std::vector<std::string> &record);

bool RealExtensionLoaded();  // cxshlex1.dll is in the process
// Waits up to `limit` ms for cxshlex1.dll to leave the process; the time it took, or -1.
long WaitUntilFreed(DWORD limit);
// Waits up to `limit` ms until the record holds `count` lines equal to `line`.
bool WaitForLines(const std::string &record, const char *line, int count, DWORD limit);
// Waits up to `limit` ms until a thread has started since the stand-in's last load (a
// "thread" line after the last "attach"): the stub's watcher, where no other thread is
// made meanwhile. Under Wine 8 a thread ended by force before it has finished starting
// takes the whole process down with it (Windows ends it quietly), so a case frees the
// stub, or ends its process, only once the watcher runs.
bool WaitForStartedThread(const std::string &record, DWORD limit);

struct LoadedStub {
    HMODULE module = nullptr;
    GetClassObjectEntry getClassObject = nullptr;
    CanUnloadNowEntry canUnloadNow = nullptr;
};
LoadedStub LoadStub(const std::string &path);
