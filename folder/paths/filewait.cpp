// Waiting for a file that another process holds: polls an exclusive open without
// pausing, keeping the thread's message queue moving.
#include "folder/paths.h"

bool WithinTimeout(DWORD start, DWORD now, DWORD timeout)
{
    // Elapsed time by unsigned subtraction stays right when the tick count wraps
    // (every 49.7 days); a deadline of start + timeout would not.
    return now - start < timeout;
}

bool WaitForExclusiveOpen(const char *path, DWORD timeout)
{
    DWORD start = GetTickCount();
    while (WithinTimeout(start, GetTickCount(), timeout)) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&message);
        HFILE file = _lopen(path, OF_READWRITE | OF_SHARE_EXCLUSIVE);
        if (file != HFILE_ERROR) {
            _lclose(file);
            return true;
        }
    }
    return false;
}
