// The stub's module-wide state and the routines that load, watch and free the real
// shell extension cxshlex1.dll. Owned by server.cpp; exports.cpp serves the COM entries
// and DllMain from it. Everything is zero at load: the library has no start-up code.
#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <objbase.h>

typedef HRESULT(STDAPICALLTYPE *GetClassObjectEntry)(REFCLSID, REFIID, LPVOID *);
typedef HRESULT(STDAPICALLTYPE *CanUnloadNowEntry)(void);

// Recursive; guards RealServer and the two entries. Created on process attach, deleted
// on process detach.
extern CRITICAL_SECTION ServerLock;
extern HMODULE RealServer;                    // the loaded real extension, or none
extern GetClassObjectEntry RealGetClassObject;  // its DllGetClassObject, or none
extern CanUnloadNowEntry RealCanUnloadNow;      // its DllCanUnloadNow, or none
extern HANDLE UnloadWatcher;                  // the watcher thread, or none

// Who may take ServerLock last: 0 free, WatcherInLock while the watcher is about to take
// it, holds it or has just left it, DetachOwnsLock once the detach has claimed it for
// good. Only the watcher can be ended by force, so only its use of the lock is marked.
constexpr LONG WatcherInLock = 1;
constexpr LONG DetachOwnsLock = 2;
extern volatile LONG LockClaim;

// The real extension's path, the registered path with its last 12 characters
// ("cxshlstb.dll") replaced by "cxshlex1.dll"; 1, or 0 without a usable registration.
int GetRealServerPath(char *buffer /* 260 bytes */);
int LoadRealServer();  // 1 when loaded with both entries known and a watcher running
void UnloadRealServer();
DWORD WINAPI UnloadWatcherMain(LPVOID unused);
