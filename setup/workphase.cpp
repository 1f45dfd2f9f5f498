// The work phase of the setup: under the progress dialog setup.cx is
// extracted into the install folder, the documentation files are copied, and the main
// program is put in place. Owns the find record of the extracted main program.
#include "setup/setup.h"

#include "folder/paths/install_folder.h"
#include "folder/paths/paths.h"
#include "base/messages.h"
#include "base/names.h"
#include "base/text.h"
#include "base/textids.h"
#include "transfer/manifest.h"
#include "transfer/progress.h"

namespace {

WIN32_FIND_DATAA mainProgramRecord;

// The meter counts in units of 10 KiB; a TotalKB below 10 gives it a range of 0.
void SetMeter(UINT message, DWORD value)
{
    SendDlgItemMessageA(ProgressDialog, IDC_PROGRESS_METER, message, value, 0);
}

// The documentation files carry the extracted main program's time stamp. The main
// program was just extracted: when it cannot be found, its stamp is unknown and the
// documentation files would carry another, so the work fails with TEXT_CANNOT_OPEN.
bool RecordCopyFileTime()
{
    char path[MAX_PATH];
    if (!FormatText(path, sizeof path, "%s" EXTRACTED_MAIN_PROGRAM_NAME, InstallPrefix))
        return false;
    if (FindFile(path, &mainProgramRecord) != 0) {
        ShowMessage(ProgressDialog, TEXT_CANNOT_OPEN, MB_ICONERROR, path);
        return false;
    }
    CopyFileTime = mainProgramRecord.ftLastWriteTime;
    return true;
}

}  // namespace

int RunWorkPhase()
{
    ProgressDialog = CreateDialogA(SetupInstance, MAKEINTRESOURCEA(IDD_PROGRESS), nullptr,
                                   ProgressDialogProc);
    ShowWindow(ProgressDialog, SW_SHOW);
    CurrentCursor = LoadCursorA(nullptr, IDC_WAIT);
    HCURSOR previousCursor = SetCursor(CurrentCursor);
    UpdateWindow(ProgressDialog);
    SetMeter(MTR_SETPOS, 0);
    SetMeter(MTR_SETRANGE, TotalKB / 10);

    bool worked = ExtractSetupArchive(ProgressDialog);
    if (worked)
        worked = RecordCopyFileTime() && ProcessManifest(ProgressDialog, 1);

    CurrentCursor = previousCursor;
    SetCursor(CurrentCursor);
    SetMeter(MTR_SETPOS, TotalKB / 10);  // full, whether the work succeeded or not

    if (worked && !PlaceMainProgram(ProgressDialog, InstallPrefix, MainProgramName)) {
        // The box that it cannot be written was shown; the progress dialog stays on the
        // screen until the end.
        ShowMessage(nullptr, TEXT_INSTALL_FAILED, MB_ICONINFORMATION);
        return 0;
    }
    ShowWindow(ProgressDialog, SW_HIDE);
    DestroyWindow(ProgressDialog);
    if (!worked) {
        ShowMessage(nullptr, TEXT_INSTALL_FAILED, MB_TASKMODAL | MB_ICONINFORMATION);
        return 0;
    }
    return 1;
}
