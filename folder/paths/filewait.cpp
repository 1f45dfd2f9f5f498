// Waiting for files that other processes hold: polls an exclusive open without pausing,
// keeping the thread's message queue moving. The help file's wait, the File Manager
// add-on's and the shell-extension handover's all come here.
#include "folder/paths/paths.h"

#include "base/queue.h"

bool WithinTimeout(DWORD start, DWORD now, DWORD timeout)
{
    // Elapsed time by unsigned subtraction stays right when the tick count wraps
    // (every 49.7 days); a deadline of start + timeout would not.
    return now - start < timeout;
}

int WaitForFilesUnlocked(DWORD milliseconds, const char *first, const char *second)
{
    DWORD start = GetTickCount();
    while (WithinTimeout(start, GetTickCount(), milliseconds)) {
        DispatchWaitingMessages();
        if (CanOpenExclusive(first) && CanOpenExclusive(second))
            return 1;
    }
    return 0;
}

bool WaitForExclusiveOpen(const char *path, DWORD timeout)
{
    // An empty path names no file that could ever be opened.
    return path != nullptr && path[0] != '\0' && WaitForFilesUnlocked(timeout, path, nullptr) != 0;
}
