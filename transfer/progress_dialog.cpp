// The procedure of the progress dialog 300: it shows the entry being worked on, moves the
// meter for the engine, and sets CancelFlag once the user confirmed Cancel.
#include "transfer/progress.h"

#include <string.h>

#include "transfer/manifest.h"
#include "setup/base/messages.h"
#include "setup/base/values.h"
#include "setup/base/textids.h"
#include "setup/base/center.h"

namespace {

BOOL OnInitDialog(HWND dialog)
{
    SetWindowTextA(dialog, SetupCaption);
    CenterWindow(dialog);
    return TRUE;
}

// Every showing starts with an enabled Cancel button and no file name.
void OnShowWindow(HWND dialog, BOOL shown)
{
    if (!shown)
        return;
    EnableWindow(GetDlgItem(dialog, IDCANCEL), TRUE);
    SetDlgItemTextA(dialog, IDC_PROGRESS_NAME, "");
}

// Runs inside a drain of the engine or the copy; they read CancelFlag after it. No
// changes nothing, and the question comes again at the next click.
void OnCancel(HWND dialog)
{
    if (ShowMessage(dialog, TEXT_CONFIRM_CANCEL, MB_ICONQUESTION | MB_YESNO) != IDYES)
        return;
    EnableWindow(GetDlgItem(dialog, IDCANCEL), FALSE);
    CancelFlag = 1;
}

// The static repaints at every new text; the engine sends the name of each entry,
// and a name that stands there already, byte for byte, is not set again. A shown text
// too long for the buffer is never taken for the same.
void OnSetName(HWND dialog, const char *name)
{
    char shown[512];
    HWND control = GetDlgItem(dialog, IDC_PROGRESS_NAME);
    int length = GetWindowTextA(control, shown, sizeof shown);
    if (length < static_cast<int>(sizeof shown) - 1 && strcmp(shown, name) == 0)
        return;
    SetWindowTextA(control, name);
}

// The engine's progress plus what the copy has done, in units of 10,240 bytes.
void OnProgress(HWND dialog, WPARAM steps)
{
    SendDlgItemMessageA(dialog, IDC_PROGRESS_METER, MTR_SETPOS,
                        steps + CopiedBytes / MeterUnitBytes, 0);
    ExtractSteps = static_cast<DWORD>(steps);
}

// A dialog procedure's return value is only "handled or not"; the reply to a private
// message is what DWLP_MSGRESULT holds. It is written only when it differs: under Wine
// each write is a server round trip, and the engine reports thousands of times.
INT_PTR Reply(HWND dialog, LRESULT result)
{
    if (GetWindowLongPtrA(dialog, DWLP_MSGRESULT) != result)
        SetWindowLongPtrA(dialog, DWLP_MSGRESULT, result);
    return TRUE;
}

}  // namespace

INT_PTR CALLBACK ProgressDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        return OnInitDialog(dialog);
    case WM_SHOWWINDOW:
        OnShowWindow(dialog, static_cast<BOOL>(wParam));
        return FALSE;
    case WM_COMMAND:
        // The whole wParam: a notification other than 0 in its high half is no click.
        if (wParam == IDOK || wParam == IDCANCEL)
            OnCancel(dialog);
        return TRUE;
    case PDM_SETNAME:
        OnSetName(dialog, reinterpret_cast<const char *>(lParam));
        return Reply(dialog, TRUE);
    case PDM_PROGRESS:
        OnProgress(dialog, wParam);
        return Reply(dialog, CancelFlag);
    default:
        return FALSE;
    }
}
