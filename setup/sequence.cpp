// The preparation steps of the sequence: start-up and the setup's own location.
#include "setup/setup.h"

#include <commctrl.h>

#include "folder/paths/paths.h"
#include "base/text.h"
#include "base/textids.h"

void StartSetup(HINSTANCE instance)
{
    SetupInstance = instance;
    InitCommonControls();
    if (LoadStringA(SetupInstance, TEXT_SETUP_CAPTION, SetupCaption, sizeof SetupCaption) <= 0)
        SetupCaption[0] = '\0';
    CurrentCursor = LoadCursorA(nullptr, IDC_ARROW);
    SetCursor(CurrentCursor);
}

void RecordSetupLocation()
{
    DWORD length = GetModuleFileNameA(nullptr, SetupDir, sizeof SetupDir);
    if (length == 0 || length >= sizeof SetupDir) {
        SetupDir[0] = '\0';  // no path, or one cut short: nothing beside it can be found
        return;
    }
    WIN32_FIND_DATAA found;
    if (FindFile(SetupDir, &found) == 0)
        SetupFileTime = found.ftLastWriteTime;
    char *separator = FindLastSeparator(SetupDir);
    if (separator != nullptr)
        separator[1] = '\0';
}
