// The library's entries: the two COM exports, passed on to the real extension, and
// DllMain, which is the entry point itself (there is no run-time to start).
#include "shlstub/server.h"

namespace {

// How long the detach waits for a thread it ended to be gone: the system ends it
// asynchronously, and it must not run on in code that is about to be unmapped.
constexpr int kEndWaitSteps = 200;  // of 1 ms

int WatcherRunning()
{
    DWORD code = 0;
    GetExitCodeThread(UnloadWatcher, &code);
    return code == STILL_ACTIVE;
}

void DetachProcess()
{
    int ended = 0;
    if (UnloadWatcher != nullptr && WatcherRunning()) {
        TerminateThread(UnloadWatcher, 0);
        for (int step = 0; step < kEndWaitSteps && WatcherRunning(); step++)
            Sleep(1);
        ended = 1;
    }
    // A watcher ended while it was taking, holding or leaving the lock may have left it
    // owned by a thread that no longer exists: then the lock is neither taken (that
    // would wait for ever) nor deleted, and the real extension stays loaded with the
    // process. Once claimed here, no watcher can take it any more.
    int lockFree = InterlockedCompareExchange(&LockClaim, DetachOwnsLock, 0) == 0;
    if (lockFree && ended && RealCanUnloadNow != nullptr && RealCanUnloadNow() == S_OK)
        UnloadRealServer();
    if (UnloadWatcher != nullptr) {
        CloseHandle(UnloadWatcher);
        UnloadWatcher = nullptr;
    }
    if (lockFree)
        DeleteCriticalSection(&ServerLock);
}

}  // namespace

// Every request is passed on, whatever its class; the lock stays held during the call
// so that the watcher cannot free the real extension under it.
STDAPI DllGetClassObject(REFCLSID classId, REFIID interfaceId, LPVOID *object)
{
    EnterCriticalSection(&ServerLock);
    HRESULT result;
    if (LoadRealServer()) {
        result = RealGetClassObject(classId, interfaceId, object);
    } else {
        *object = nullptr;
        result = CLASS_E_CLASSNOTAVAILABLE;
    }
    LeaveCriticalSection(&ServerLock);
    return result;
}

STDAPI DllCanUnloadNow()
{
    EnterCriticalSection(&ServerLock);
    HRESULT answer = RealServer != nullptr ? S_FALSE : S_OK;
    LeaveCriticalSection(&ServerLock);
    return answer;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        InitializeCriticalSection(&ServerLock);
        DisableThreadLibraryCalls(instance);
    } else if (reason == DLL_PROCESS_DETACH) {
        DetachProcess();
    }
    return TRUE;
}
