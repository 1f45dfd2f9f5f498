// Stand-in of another program that holds a file open without sharing it:
//   /file PATH   the file, opened (created if absent) with share mode 0 before the
//                holder's window (class "CxFileHolder") appears
//   /ms N        lets the file go after N milliseconds and ends; without it the holder
//                keeps the file until its window is closed
#include "tests/standins/standin.h"

#include <stdlib.h>

namespace {

HANDLE heldFile = INVALID_HANDLE_VALUE;

bool OnMessage(HWND window, UINT message, WPARAM, LPARAM)
{
    if (message == WM_TIMER) {
        KillTimer(window, 1);
        DestroyWindow(window);
        return true;
    }
    return false;
}

HWND holderWindow;

DWORD WINAPI StartTimer(void *parameter)
{
    UINT milliseconds = static_cast<UINT>(reinterpret_cast<UINT_PTR>(parameter));
    while (holderWindow == nullptr)
        Sleep(1);
    SetTimer(holderWindow, 1, milliseconds, nullptr);
    return 0;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR arguments, int)
{
    char path[MAX_PATH];
    if (!ArgumentValue(arguments, "/file", path, sizeof path))
        return 2;
    heldFile = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
    if (heldFile == INVALID_HANDLE_VALUE)
        return 3;
    char milliseconds[16];
    if (ArgumentValue(arguments, "/ms", milliseconds, sizeof milliseconds))
        CloseHandle(CreateThread(nullptr, 0, StartTimer,
                                 reinterpret_cast<void *>(static_cast<UINT_PTR>(atoi(milliseconds))),
                                 0, nullptr));
    int result = RunWindow("CxFileHolder", "File holder", OnMessage, &holderWindow);
    CloseHandle(heldFile);
    return result;
}
