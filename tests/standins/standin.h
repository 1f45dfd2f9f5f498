// What the stand-in programs share: their arguments, a record file written whole at
// once, and a window that lives until it is closed.
#pragma once

#include <windows.h>

// The value after `name` on the command line ("/name value"), copied into `value`;
// false when the switch is not there.
bool ArgumentValue(const char *commandLine, const char *name, char *value, int size);
bool HasArgument(const char *commandLine, const char *name);

// Writes `text` to `path` so that a reader sees either nothing or the whole text.
void WriteRecord(const char *path, const char *text);

// Creates a top-level window of the class with the title and runs its message loop until
// the window is destroyed. `handler`, if given, sees every message first; it returns
// true when it handled the message.
typedef bool (*MessageHandler)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
int RunWindow(const char *className, const char *title, MessageHandler handler,
              HWND *created = nullptr);
