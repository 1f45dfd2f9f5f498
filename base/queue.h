// The setup has no message loop of its own: long operations (the engine, the copy, the
// waits for files) keep its windows alive by handling what waits in the thread's queue.
#pragma once

// Takes every message waiting in the thread's queue, translates and dispatches it;
// returns when the queue is empty. Window procedures (the progress dialog's Cancel) run
// inside it.
void DispatchWaitingMessages();
