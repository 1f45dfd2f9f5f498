// The procedure of the progress dialog 300: it shows the entry being worked on, moves the
// meter for the engine, and sets CancelFlag once the user confirmed Cancel. Owns
// ExtractSteps.
#include "transfer/progress.h"

#include <string.h>

#include "base/center.h"
#include "base/messages.h"
#include "base/textids.h"
#include "base/values.h"
#include "transfer/manifest.h"

DWORD ExtractSteps;

DWORD MeterPosition()
{
    return ExtractSteps + CopiedBytes / MeterUnitBytes;
}

namespace {

// The two controls the engine's reports reach, looked up once for each dialog: under
// Wine every GetDlgItem asks the window server for the dialog's children, and the engine
// reports about twice per entry. Forgotten when the dialog goes, so that a later window
// with the same handle is looked up afresh.
struct ReportTargets {
    HWND dialog, name, meter;
};
ReportTargets Targets;

const ReportTargets &TargetsOf(HWND dialog)
{
    if (Targets.dialog != dialog)
        Targets = {dialog, GetDlgItem(dialog, IDC_PROGRESS_NAME), GetDlgItem(dialog, IDC_PROGRESS_METER)};
    return Targets;
}

// The static repaints at every new text; the engine sends the name of each entry,
// and a name that stands there already, byte for byte, is not set again. A shown text
// too long for the buffer is never taken for the same.
void OnSetName(HWND dialog, const char *name)
{
    char shown[512];
    HWND control = TargetsOf(dialog).name;
    int length = GetWindowTextA(control, shown, sizeof shown);
    if (length < static_cast<int>(sizeof shown) - 1 && strcmp(shown, name) == 0)
        return;
    SetWindowTextA(control, name);
}

// The engine's progress, in units of MeterUnitBytes, kept and shown with the copy's.
void OnProgress(HWND dialog, WPARAM steps)
{
    ExtractSteps = static_cast<DWORD>(steps);
    SendMessageA(TargetsOf(dialog).meter, MTR_SETPOS, MeterPosition(), 0);
}

// The engine's two messages are answered by the dialog window's own procedure, put in
// front of the dialog manager's, which returns the reply as its result. A dialog
// procedure could reply only through DWLP_MSGRESULT, and the dialog manager clears that
// before every message: replies of TRUE and 0 in turn would change it twice an entry,
// each change a window server round trip under Wine.
WNDPROC DialogManagerProc;

LRESULT CALLBACK ReportProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case PDM_SETNAME:
        OnSetName(dialog, reinterpret_cast<const char *>(lParam));
        return TRUE;
    case PDM_PROGRESS:
        OnProgress(dialog, wParam);
        return CancelFlag;
    case WM_CTLCOLORSTATIC:
        // The statics' colours, asked at every paint of the name: the default window
        // procedure's, which the dialog manager gives them too, but only after asking the
        // window server whether a themed texture is wanted (a round trip under Wine).
        return DefWindowProcA(dialog, message, wParam, lParam);
    default:
        return CallWindowProcA(DialogManagerProc, dialog, message, wParam, lParam);
    }
}

BOOL OnInitDialog(HWND dialog)
{
    Targets = {};
    DialogManagerProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(dialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ReportProc)));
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

}  // namespace

INT_PTR CALLBACK ProgressDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        return OnInitDialog(dialog);
    case WM_DESTROY:
        Targets = {};
        return FALSE;
    case WM_SHOWWINDOW:
        OnShowWindow(dialog, static_cast<BOOL>(wParam));
        return FALSE;
    case WM_COMMAND:
        // The whole wParam: a notification other than 0 in its high half is no click.
        if (wParam == IDOK || wParam == IDCANCEL)
            OnCancel(dialog);
        return TRUE;
    default:
        return FALSE;
    }
}
