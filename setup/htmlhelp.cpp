// The HTML Help check and its refusal, dialog 400, whose Web button opens the page that
// tells how to update the control. Owns the two help-page settings of the build.
#include "setup/probes.h"

#include <shellapi.h>

#include "folder/paths/paths.h"
#include "setup/setup.h"
#include "base/center.h"

const char HelpUpdatePage[] = HELP_UPDATE_PAGE;
const char HelpUpdatePageShown[] = HELP_UPDATE_PAGE_SHOWN;

bool HtmlHelpVersionAccepted(DWORD mostSignificant, DWORD leastSignificant)
{
    return mostSignificant > HtmlHelpMinimumMS ||
           (mostSignificant == HtmlHelpMinimumMS && leastSignificant >= HtmlHelpMinimumLS);
}

bool CheckHtmlHelp()
{
    DWORD mostSignificant, leastSignificant;
    // The bare name: the system's library search finds the control, normally in the
    // system folder. Only its version is read; nothing of it is loaded as code.
    if (GetFileVersionNumbers("hhctrl.ocx", &mostSignificant, &leastSignificant) &&
        HtmlHelpVersionAccepted(mostSignificant, leastSignificant))
        return true;
    DialogBoxParamA(SetupInstance, MAKEINTRESOURCEA(IDD_HTMLHELP), nullptr, HtmlHelpDialogProc, 0);
    return false;  // there is no way on past dialog 400
}

namespace {

void OnInitDialog(HWND dialog)
{
    SendDlgItemMessageA(dialog, IDC_HTMLHELP_ICON, STM_SETICON,
                        reinterpret_cast<WPARAM>(LoadIconA(nullptr, IDI_ERROR)), 0);
    CenterWindow(dialog);
    MessageBeep(MB_ICONERROR);
}

void OnCommand(HWND dialog, WPARAM command)
{
    // The whole wParam is compared: only clicks and the dialog keys count.
    if (command == IDOK || command == IDCANCEL)
        EndDialog(dialog, static_cast<INT_PTR>(command));
    else if (command == IDC_HTMLHELP_WEB)
        ShellExecuteA(dialog, nullptr, HelpUpdatePage, nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace

INT_PTR CALLBACK HtmlHelpDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        OnInitDialog(dialog);
        break;
    case WM_COMMAND:
        OnCommand(dialog, wParam);
        break;
    }
    return 0;
}
