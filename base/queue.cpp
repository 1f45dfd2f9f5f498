// The one drain of the thread's message queue (see queue.h).
#include "base/queue.h"

#include <windows.h>

void DispatchWaitingMessages()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}
