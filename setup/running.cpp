// The running-program checks: the setup does not go on while the Corvex main program or
// Corvex Zedozi Home is open, and it asks the Hotlist tray tool to close.
#include "setup/probes.h"

#include "base/messages.h"
#include "base/textids.h"
#include "base/values.h"

namespace {

bool MainProgramRunning()
{
    return FindWindowA(Corvex2WindowClass, nullptr) != nullptr ||
           FindWindowA(CorvexWindowClass, nullptr) != nullptr;
}

}  // namespace

int WaitForRunningPrograms()
{
    while (MainProgramRunning())
        if (ShowMessage(nullptr, TEXT_CORVEX_RUNNING, MB_ICONERROR | MB_RETRYCANCEL) == IDCANCEL)
            return 0;

    char title[300];
    if (LoadStringA(SetupInstance, TEXT_ZEDOZI_HOME_TITLE, title, sizeof title - 1) <= 0)
        title[0] = '\0';
    // FindWindow compares whole titles: a window whose title only begins so does not count.
    while (title[0] != '\0' && FindWindowA(nullptr, title) != nullptr)
        if (ShowMessage(nullptr, TEXT_ZEDOZI_HOME_RUNNING, MB_ICONERROR | MB_RETRYCANCEL) == IDCANCEL)
            return 0;
    return 1;
}

void CloseHotlist()
{
    if (GlobalFindAtomA(HotlistAtom) == 0)
        return;
    HWND hotlist = GetHotlistWindow();
    DWORD_PTR unused;
    if (hotlist != nullptr)
        SendMessageTimeoutA(hotlist, WM_COMMAND, 3, 0, SMTO_ABORTIFHUNG, HotlistCloseTimeout, &unused);
}
