// The entry point: the setup's steps from start to hand-off, in order. Every end of the
// program returns 0.
#include "setup/setup.h"

#include "setup/default_folder.h"
#include "setup/base/messages.h"
#include "setup/probes.h"
#include "transfer/progress.h"
#include "setup/base/textids.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int)
{
    StartSetup(instance);
    if (!CheckWindowsVersion(nullptr))
        return 0;  // text 1052 was shown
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
        return 0;  // texts 1044 and 1045 were shown
    ParseCommandLine(commandLine);
    RecordSetupLocation();
    ComputeDefaultFolder();
    RegisterMeterClass(SetupInstance);

    // Step 15, the folder dialog, comes here; on its result 1 the work phase and the
    // hand-off follow: if (RunWorkPhase()) HandOff(); until it exists the setup ends here.
    return 0;
}
