// Shared part of the stand-ins.
#include "tests/standins/standin.h"

#include <stdio.h>
#include <string.h>

namespace {

// Finds switches and their values on a command line, publishes a record by renaming a finished
// temporary file, and runs a window with its message loop. RunWindow must set this process-wide
// handler before CreateWindowA, which already sends WM_CREATE through StandInWindowProc.
MessageHandler currentHandler;

LRESULT CALLBACK StandInWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (currentHandler != nullptr && currentHandler(window, message, wParam, lParam))
        return 0;
    if (message == WM_DESTROY) {
        // Makes GetMessageA return 0, which ends the loop in RunWindow; a handler that returns
        // true for WM_DESTROY would keep it running.
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Points at the switch `name` as a whole word of the command line, or null.
const char *FindSwitch(const char *commandLine, const char *name)
{
    size_t length = strlen(name);
    // Hits inside longer words are passed over: in "/msx /ms 5" the first "/ms" fails on the 'x',
    // the second yields " 5".
    for (const char *p = strstr(commandLine, name); p != nullptr; p = strstr(p + 1, name))
        if ((p == commandLine || p[-1] == ' ') && (p[length] == ' ' || p[length] == '\0'))
            return p + length;
    return nullptr;
}

}  // namespace

bool HasArgument(const char *commandLine, const char *name)
{
    return FindSwitch(commandLine, name) != nullptr;
}

bool ArgumentValue(const char *commandLine, const char *name, char *value, int size)
{
    const char *p = FindSwitch(commandLine, name);
    // `value` stays untouched here, so a caller can preset a default.
    if (p == nullptr || size <= 0)
        return false;
    while (*p == ' ')
        p++;
    char end = ' ';
    if (*p == '"') {
        end = '"';
        p++;
    }
    int n = 0;
    // One byte is kept for the terminator: size 4 cuts "abcdef" to "abc", still returning true.
    while (p[n] != '\0' && p[n] != end && n + 1 < size) {
        value[n] = p[n];
        n++;
    }
    value[n] = '\0';
    return true;
}

void WriteRecord(const char *path, const char *text)
{
    char temporary[MAX_PATH + 8];
    snprintf(temporary, sizeof temporary, "%s.tmp", path);
    HANDLE file = CreateFileA(temporary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(file, text, DWORD(strlen(text)), &written, nullptr);
    // Must precede the rename, as the handle shares no access.
    CloseHandle(file);
    MoveFileExA(temporary, path, MOVEFILE_REPLACE_EXISTING);
}

int RunWindow(const char *className, const char *title, MessageHandler handler, HWND *created)
{
    currentHandler = handler;
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = StandInWindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = className;
    RegisterClassA(&windowClass);
    HWND window = CreateWindowA(className, title, WS_OVERLAPPEDWINDOW, 40, 40, 320, 120,
                                nullptr, nullptr, windowClass.hInstance, nullptr);
    if (window == nullptr)
        return 1;
    // Set before the loop starts, so a thread polling it can go on, but after WM_CREATE was
    // handled.
    if (created != nullptr)
        *created = window;
    ShowWindow(window, SW_SHOWNOACTIVATE);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}
