// The setup's sequence from its preparation to the hand-off, with the folder dialog left
// out: the folder named by CX_INSTALL_DIR is taken as InstallDir and InstallPrefix, the
// acceptance's own medium check sets TotalKB, the folder is made and entered, then the
// real work phase and hand-off run. Copied onto each medium as
// SETUP.EXE, so that SetupDir and SetupFileTime come from its own file.
#include <direct.h>

#include "folder/dialog/acceptance.h"
#include "folder/paths/install_folder.h"
#include "transfer/manifest.h"
#include "base/messages.h"
#include "folder/paths/paths.h"
#include "transfer/progress.h"
#include "setup/setup.h"
#include "base/text.h"
#include "base/textids.h"

namespace {

bool AcceptFolder()
{
    char folder[MAX_PATH];
    DWORD length = GetEnvironmentVariableA("CX_INSTALL_DIR", folder, sizeof folder);
    if (length == 0 || length >= sizeof folder - 1)
        return false;
    CopyText(InstallDir, sizeof InstallDir, folder);
    CopyText(InstallPrefix, sizeof InstallPrefix, folder);
    AppendBackslash(InstallPrefix);

    if (!CheckMedium(nullptr))
        return false;

    CreateDirectoryA(InstallDir, nullptr);
    return _chdir(InstallDir) == 0;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int)
{
    StartSetup(instance);
    ParseCommandLine(commandLine);
    RecordSetupLocation();
    RegisterMeterClass(SetupInstance);
    if (!AcceptFolder()) {
        ShowMessage(nullptr, TEXT_INSTALL_FAILED, MB_TASKMODAL | MB_ICONINFORMATION);
        return 0;
    }
    if (RunWorkPhase())
        HandOff();
    return 0;
}
