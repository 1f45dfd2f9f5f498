// Centring a window on the primary screen, shared by every dialog of the setup.
#include "base/center.h"

void CenterWindow(HWND window)
{
    RECT frame;
    if (!GetWindowRect(window, &frame))
        return;
    // Signed arithmetic, truncating toward zero.
    int left = (GetSystemMetrics(SM_CXSCREEN) + frame.left - frame.right) / 2;
    int top = (GetSystemMetrics(SM_CYSCREEN) + frame.top - frame.bottom) / 2;
    SetWindowPos(window, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}
