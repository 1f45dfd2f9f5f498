// Stand-in of the Windows File Manager with the Corvex add-on loaded: a top-level window
// of class "WFS_Frame" that holds the add-on's file open without sharing it.
//   /addon PATH    the add-on's file, opened (created if absent) before the window appears
//   /never         keeps the file even after message 1543
//   /record PATH   writes "reloaded" there when message 1543 comes
// On message 1543 (FM_RELOAD_EXTENSIONS) it lets the file go, unless /never was given.
#include "base/names.h"
#include "tests/standins/standin.h"

namespace {

HANDLE addOnFile = INVALID_HANDLE_VALUE;
bool neverRelease;
char recordPath[MAX_PATH];

bool OnMessage(HWND, UINT message, WPARAM, LPARAM)
{
    if (message != WM_USER + 0x207)
        return false;
    if (!neverRelease && addOnFile != INVALID_HANDLE_VALUE) {
        CloseHandle(addOnFile);
        addOnFile = INVALID_HANDLE_VALUE;
    }
    if (recordPath[0] != '\0')
        WriteRecord(recordPath, "reloaded");
    return true;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR arguments, int)
{
    char path[MAX_PATH];
    if (ArgumentValue(arguments, "/addon", path, sizeof path)) {
        addOnFile = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
        if (addOnFile == INVALID_HANDLE_VALUE)
            return 3;
    }
    neverRelease = HasArgument(arguments, "/never");
    ArgumentValue(arguments, "/record", recordPath, sizeof recordPath);
    int result = RunWindow(FileManagerWindowClass, "Datei-Manager", OnMessage);
    if (addOnFile != INVALID_HANDLE_VALUE)
        CloseHandle(addOnFile);
    return result;
}
