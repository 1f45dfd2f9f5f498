// The entry point: the setup's steps from start to hand-off, in order. Every end of the
// program returns 0.
#include "setup/setup.h"

#include "folder/dialog/folder_dialog.h"
#include "setup/default_folder.h"
#include "base/messages.h"
#include "setup/probes.h"
#include "transfer/progress.h"
#include "base/textids.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int)
{
    StartSetup(instance);
    if (!CheckWindowsVersion(nullptr))
        return 0;  // the refusal was shown
    if (!CheckHtmlHelp())
        return 0;  // dialog 400 was shown
    if (LacksAdminRights()) {
        ShowMessage(nullptr, TEXT_NO_ADMIN_RIGHTS, MB_ICONERROR);
        return 0;
    }
    if (!WaitForRunningPrograms())
        return 0;
    CloseHotlist();
    if (!UnloadFileManagerAddOn())
        return 0;  // the add-on could not be closed, as the box said
    ParseCommandLine(commandLine);
    RecordSetupLocation();
    ComputeDefaultFolder();
    RegisterMeterClass(SetupInstance);

    INT_PTR folder = DialogBoxParamA(SetupInstance, MAKEINTRESOURCEA(IDD_INSTALL_FOLDER), nullptr,
                                     InstallFolderDialog, 0);
    // -1: the dialog could not be shown, so no folder was accepted.
    if (folder == FOLDER_FAILED || folder == -1) {
        ShowMessage(nullptr, TEXT_INSTALL_FAILED, MB_TASKMODAL | MB_ICONINFORMATION);
        return 0;
    }
    if (folder == FOLDER_QUIET_END)
        return 0;  // the shell extension was switched off, as the box said
    if (RunWorkPhase())
        HandOff();
    return 0;
}
