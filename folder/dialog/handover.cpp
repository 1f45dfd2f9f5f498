// The shell-extension handover run by the folder acceptance: finds the stub and the real
// extension in the install folder, waits for the Explorer to let go of them (silently,
// then shown in the dialog), and, if they stay busy, asks to switch the extension off.
#include "folder/dialog/handover.h"

#include "folder/dialog/install_folder_ids.h"
#include "folder/paths/install_folder.h"
#include "folder/paths/paths.h"
#include "base/messages.h"
#include "base/names.h"
#include "base/text.h"
#include "base/textids.h"
#include "base/values.h"

namespace {

// The first wait is silent; then the dialog tells the user and adds an asterisk for every
// further second, at most 15 times, before a last second: 500 + 15 x 1000 + 1000 ms.
constexpr DWORD kSilentWait = 500;
constexpr DWORD kVisibleWait = 1000;
constexpr int kVisibleWaits = 15;

// After the silent wait: the notice in the status line, then a growing row of asterisks
// in the hint line below it.
bool WaitVisibly(HWND dialog, const char *stubPath, const char *extensionPath)
{
    char notice[256];
    if (LoadStringA(SetupInstance, TEXT_WAIT_FOR_EXTENSION, notice, sizeof notice - 1) <= 0)
        notice[0] = '\0';
    SetDlgItemTextA(dialog, IDC_FOLDER_STATUS, notice);
    SetDlgItemTextA(dialog, IDC_FOLDER_HINT, "");
    for (int attempt = 0; attempt < kVisibleWaits; attempt++) {
        if (WaitForFilesUnlocked(kVisibleWait, stubPath, extensionPath))
            break;
        char row[258];
        GetDlgItemTextA(dialog, IDC_FOLDER_HINT, row, 256);
        AppendText(row, sizeof row, "*");
        SetDlgItemTextA(dialog, IDC_FOLDER_HINT, row);
    }
    return WaitForFilesUnlocked(kVisibleWait, stubPath, extensionPath);
}

// The path of `name` in the install folder when it exists there, else empty.
void ExistingInstallFile(char (&path)[264], const char *name)
{
    WIN32_FIND_DATAA found;
    InstallFilePath(path, sizeof path, name);
    if (FindFile(path, &found) != 0)
        path[0] = '\0';
}

}  // namespace

HandoverResult HandOverShellExtension(HWND dialog)
{
    char stubPath[264];
    char extensionPath[264];
    ExistingInstallFile(stubPath, STUB_LIBRARY_NAME);
    if (stubPath[0] != '\0')
        CheckStubVersion(stubPath);
    ExistingInstallFile(extensionPath, REAL_EXTENSION_NAME);

    if (stubPath[0] == '\0' && extensionPath[0] == '\0')
        return HANDOVER_GO_ON;
    if (WaitForFilesUnlocked(kSilentWait, stubPath, extensionPath) ||
        WaitVisibly(dialog, stubPath, extensionPath))
        return HANDOVER_GO_ON;

    if (ShowText(dialog, TEXT_EXTENSION_NOT_CLOSED, MB_YESNO | MB_ICONERROR) != IDYES)
        return HANDOVER_DECLINED;
    SwitchExtensionOff(dialog);
    return HANDOVER_SWITCHED_OFF;
}
