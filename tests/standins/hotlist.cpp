// Stand-in of the Hotlist tray tool (cxhotlst.exe): holds the atom "Corvex Hotlist
// Active", stores its window handle as decimal text in the registry, and closes on
// WM_COMMAND 3, writing "closed" to the file given with "/record PATH".
//   /handle TEXT   store TEXT instead of the window's handle
//   /noatom        do not hold the atom
//   /hang          stop answering once the window is shown, as a tool that hangs does
//                  (for a minute, then it takes what was sent meanwhile); with /record,
//                  "hanging" is written there once the hang has begun
#include "base/names.h"
#include "tests/standins/standin.h"

#include <stdio.h>
#include <string.h>

namespace {

char recordPath[MAX_PATH];

char storedText[64];

bool hangs;
constexpr UINT kHang = WM_APP;
constexpr DWORD kHangTime = 60000;  // milliseconds; longer than any test waits for it

void StoreHandle(HWND window);

// The handle is in the registry before the window becomes visible, so a test that sees
// the window knows the tool is ready.
bool OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_CREATE) {
        StoreHandle(window);
        if (hangs)
            PostMessageA(window, kHang, 0, 0);  // taken once the message loop runs
        return false;
    }
    if (message == kHang) {
        // Only now does a message sent to the window go unanswered: a test that waits
        // for this record knows its probe cannot be answered before the hang.
        if (recordPath[0] != '\0')
            WriteRecord(recordPath, "hanging");
        Sleep(kHangTime);
        return true;
    }
    if (message == WM_COMMAND && wParam == 3) {
        if (recordPath[0] != '\0')
            WriteRecord(recordPath, "closed");
        DestroyWindow(window);
        return true;
    }
    return false;
}

void StoreHandle(HWND window)
{
    char text[64];
    if (storedText[0] != '\0')
        lstrcpynA(text, storedText, sizeof text);
    else
        snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(window)));
    HKEY key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, HotlistKey, 0, nullptr, 0,
                        KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    RegSetValueExA(key, HotlistValue, 0, REG_SZ, reinterpret_cast<const BYTE *>(text),
                   DWORD(strlen(text) + 1));
    RegCloseKey(key);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR arguments, int)
{
    ArgumentValue(arguments, "/record", recordPath, sizeof recordPath);
    ArgumentValue(arguments, "/handle", storedText, sizeof storedText);
    hangs = HasArgument(arguments, "/hang");
    ATOM atom = 0;
    if (!HasArgument(arguments, "/noatom"))
        atom = GlobalAddAtomA(HotlistAtom);
    int result = RunWindow("CorvexHotlistStandIn", "Corvex Hotlist", OnMessage);
    if (atom != 0)
        GlobalDeleteAtom(atom);
    return result;
}
