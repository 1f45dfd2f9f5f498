// Loading and freeing the real shell extension: the registry look-up of its path, the
// load with its two entries, and the watcher thread that frees it once it may go.
#include "shlstub/server.h"

#include "base/entry.h"
#include "base/names.h"

CRITICAL_SECTION ServerLock;
HMODULE RealServer;
GetClassObjectEntry RealGetClassObject;
CanUnloadNowEntry RealCanUnloadNow;
HANDLE UnloadWatcher;
volatile LONG LockClaim;

namespace {

// The class id and the real extension's name come as macros (base/names.h): string
// literals are laid out byte by byte, where named arrays would be padded to 32 bytes.

// Length of "cxshlstb.dll", the stub's own file name at the end of its registration.
constexpr int kStubNameLength = 12;
constexpr LONG kPathSize = 260;
// Between two questions to the real extension; the only polling the stub does.
constexpr DWORD kWatchInterval = 7000;

}  // namespace

int GetRealServerPath(char *buffer)
{
    char key[512];
    wsprintfA(key, CLASS_IDS_KEY "\\%s\\InProcServer32",  // 60 characters, fixed
              STUB_CLASS_ID);
    LONG size = kPathSize;
    if (RegQueryValueA(HKEY_CLASSES_ROOT, key, buffer, &size) != ERROR_SUCCESS)
        return 0;
    // The value need not carry its terminator: a shorter one is terminated here, one
    // that fills the buffer without it is longer than any path and is refused.
    if (size < kPathSize)
        buffer[size] = '\0';
    else if (buffer[kPathSize - 1] != '\0')
        return 0;
    int length = lstrlenA(buffer);
    if (length < kStubNameLength)  // no file name to replace: as if not registered
        return 0;
    lstrcpyA(buffer + length - kStubNameLength, REAL_EXTENSION_NAME);
    return 1;
}

int LoadRealServer()
{
    EnterCriticalSection(&ServerLock);
    if (RealServer != nullptr) {
        LeaveCriticalSection(&ServerLock);
        return 1;
    }
    char path[kPathSize];
    if (GetRealServerPath(path)) {
        RealServer = LoadLibraryA(path);
        if (RealServer != nullptr) {
            RealGetClassObject = LibraryEntry<GetClassObjectEntry>(RealServer, "DllGetClassObject");
            RealCanUnloadNow = LibraryEntry<CanUnloadNowEntry>(RealServer, "DllCanUnloadNow");
            if (RealGetClassObject != nullptr && RealCanUnloadNow != nullptr) {
                // A watcher runs only while RealServer is set, so an earlier one has
                // freed it and is ending: its handle is no longer needed.
                if (UnloadWatcher != nullptr) {
                    CloseHandle(UnloadWatcher);
                    UnloadWatcher = nullptr;
                }
                DWORD threadId;  // Windows 95 wants somewhere to put it
                UnloadWatcher = CreateThread(nullptr, 0, UnloadWatcherMain, nullptr, 0, &threadId);
                if (UnloadWatcher != nullptr) {
                    LeaveCriticalSection(&ServerLock);
                    return 1;
                }
            }
        }
    }
    UnloadRealServer();
    LeaveCriticalSection(&ServerLock);
    return 0;
}

void UnloadRealServer()
{
    EnterCriticalSection(&ServerLock);
    RealGetClassObject = nullptr;
    RealCanUnloadNow = nullptr;
    if (RealServer != nullptr) {
        FreeLibrary(RealServer);
        RealServer = nullptr;
    }
    LeaveCriticalSection(&ServerLock);
}

DWORD WINAPI UnloadWatcherMain(LPVOID)
{
    // RealCanUnloadNow is read without the lock: while this thread runs only this
    // thread (or the detach, after ending it) clears it.
    for (;;) {
        Sleep(kWatchInterval);
        if (RealCanUnloadNow() != S_OK)
            continue;
        // The real extension may have handed out an object since it answered; with the
        // lock held no request can reach it, so its second answer is final.
        if (InterlockedCompareExchange(&LockClaim, WatcherInLock, 0) != 0)
            return 0;  // the library is being detached
        EnterCriticalSection(&ServerLock);
        int freed = 0;
        if (RealCanUnloadNow() == S_OK) {
            UnloadRealServer();
            freed = 1;
        }
        LeaveCriticalSection(&ServerLock);
        LockClaim = 0;  // an aligned store: nobody else writes it meanwhile
        if (freed)
            return 0;
    }
}
