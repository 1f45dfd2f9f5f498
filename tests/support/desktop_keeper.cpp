// Holds a hidden window for as long as it runs, so that Wine's desktop process stays up
// between tests: when its last window goes, the desktop ends, and the next program with a
// window starts it anew, handing it its own output (CTest then waits for the desktop to
// end after every test). The scripts start it, its output to /dev/null, with the Wine
// server; ending the server ends it.
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = "CxDesktopKeeper";
    RegisterClassA(&windowClass);
    if (CreateWindowA("CxDesktopKeeper", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, instance,
                      nullptr) == nullptr)
        return 1;
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0)
        DispatchMessageA(&message);
    return 0;
}
