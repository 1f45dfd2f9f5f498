// What OK in dialog 100 runs: the folder in the field is validated and becomes InstallDir
// and InstallPrefix, the medium is checked, the folder is created and entered, then the
// shell extension is handed over and the stub library written. Until the folder is
// entered a refusal leaves the dialog open; from then on every way ends it.
#include "folder/dialog/acceptance.h"

#include "folder/dialog/end_codes.h"
#include "folder/dialog/handover.h"
#include "folder/dialog/install_folder_ids.h"
#include "folder/paths/install_folder.h"
#include "folder/paths/paths.h"
#include "base/libc.h"
#include "base/messages.h"
#include "base/names.h"
#include "base/text.h"
#include "base/textids.h"
#include "base/values.h"
#include "transfer/manifest.h"

namespace {

// The program files of an existing installation that must not be in use; ends with null.
const char *const ProgramFileList[] = {
    MAIN_PROGRAM_FILE_NAME, "cxhotlst.exe", "cxpkhm32.exe", "cxcab3.dll", REAL_EXTENSION_NAME, nullptr,
};

// The accepted folder has at most 246 characters: with a separator and a 12-character
// file name (WHATSNEW.TXT, CORVEX32.EXE) that is 259 characters, the most a path of 260
// bytes holds beside its terminator. Every file the setup writes itself then fits.
constexpr int kLongestInstallDir = 246;
constexpr DWORD kHelpFileWait = 250;  // milliseconds

// A drive is its letter and colon alone (its root) or followed by a separator. "C:rel"
// names a folder below the current folder of drive C:; once that folder is entered,
// every path formed from InstallPrefix would lie one level deeper than the checks saw.
bool StartsAsUncOrDrive(const char *text)
{
    return (IsPathSeparator(text[0]) && text[1] == text[0]) ||
           (IsAsciiLetter(text[0]) && text[1] == ':' && (text[2] == '\0' || IsPathSeparator(text[2])));
}

// The syntax of the folder text, and InstallDir and InstallPrefix from it.
bool TakeFolderText(char *folder)
{
    if (lstrlenA(folder) < 2 || !StartsAsUncOrDrive(folder))
        return false;
    if (lstrlenA(folder) == 2 && folder[1] == ':') {
        AppendBackslash(folder);
    } else {
        char *last = LastCharacter(folder);
        if (IsPathSeparator(*last))
            *last = '\0';
    }
    if (lstrlenA(folder) > kLongestInstallDir)
        return false;
    // Two separators and nothing after them ("\\", or "//" with its last one cut) would
    // be entered as the root of the current drive: no folder the user named.
    if (IsPathSeparator(folder[0]) && folder[1] != folder[0])
        return false;
    CopyText(InstallDir, sizeof InstallDir, folder);
    CopyText(InstallPrefix, sizeof InstallPrefix, folder);
    AppendBackslash(InstallPrefix);
    return true;
}

bool IsSetupFolder()
{
    return lstrcmpiA(InstallPrefix, SetupDir) == 0 || SameFolder(InstallPrefix, SetupDir);
}

// The old 16-bit program may be deleted with the user's consent. False when the user said
// No (no further message).
bool ClearOldProgram(HWND dialog)
{
    if (!Has16BitProgram(InstallPrefix))
        return true;
    if (ShowMessage(dialog, TEXT_OLD_VERSION_IN_FOLDER, MB_YESNO | MB_ICONERROR | MB_DEFBUTTON2) != IDYES)
        return false;
    if (ShowMessage(dialog, TEXT_OLD_VERSION_DELETED, MB_YESNO | MB_ICONQUESTION, InstallDir) != IDYES)
        return false;
    char path[264];
    InstallFilePath(path, sizeof path, OLD_PROGRAM_NAME);
    DeleteFileA(path);
    return true;
}

// Enters the folder, creating it first when it cannot be entered. It is entered
// by InstallPrefix: a drive's root is "X:" in InstallDir, which would enter the current
// folder of that drive instead.
bool EnterInstallFolder(HWND dialog)
{
    if (ChangeDirectory(InstallPrefix) == 0)
        return true;
    char tree[MAX_PATH];
    CopyText(tree, sizeof tree, InstallDir);
    if (CreateFolderTree(tree) == 0 && ChangeDirectory(InstallPrefix) == 0)
        return true;
    ShowMessage(dialog, TEXT_FOLDER_NOT_CREATED, MB_ICONINFORMATION, InstallDir);
    return false;
}

void Refuse(HWND dialog, unsigned textId)
{
    ShowMessage(dialog, textId, MB_ICONERROR);
}

// Ends the committed dialog with FOLDER_FAILED after the box with text `id`.
void Fail(HWND dialog, unsigned id, UINT style)
{
    ShowText(dialog, id, style);
    EndDialog(dialog, FOLDER_FAILED);
}

// True when prefix + "corvex.hlp" exists and cannot be had exclusively within 250 ms.
bool IsHelpFileLocked(const char *folderPrefix)
{
    char path[264];
    WIN32_FIND_DATAA found;
    if (!FormatText(path, sizeof path, "%scorvex.hlp", folderPrefix) || FindFile(path, &found) != 0)
        return false;
    return !WaitForExclusiveOpen(path, kHelpFileWait);
}

// Index in ProgramFileList of the first file in the install folder that exists and is in
// use, or -1.
int FindLockedProgramFile()
{
    for (int index = 0; ProgramFileList[index] != nullptr; index++) {
        char path[264];
        InstallFilePath(path, sizeof path, ProgramFileList[index]);
        WIN32_FIND_DATAA found;
        if (FindFile(path, &found) == 0 && !CanOpenExclusive(path))
            return index;
    }
    return -1;
}

// Once the folder is entered: the shell extension handed over, no program file in use,
// the stub library written. Every way ends the dialog.
void CommitInstallFolder(HWND dialog)
{
    EnableWindow(GetDlgItem(dialog, IDC_FOLDER_FIELD), FALSE);
    EnableWindow(GetDlgItem(dialog, IDOK), FALSE);
    EnableWindow(GetDlgItem(dialog, IDCANCEL), FALSE);

    if (!LoadStubResource()) {
        Fail(dialog, TEXT_EXTENSION_NO_ACCESS, MB_TASKMODAL | MB_ICONERROR);
        return;
    }
    switch (HandOverShellExtension(dialog)) {
    case HANDOVER_DECLINED:
        EndDialog(dialog, FOLDER_FAILED);
        return;
    case HANDOVER_SWITCHED_OFF:
        EndDialog(dialog, FOLDER_QUIET_END);
        return;
    case HANDOVER_GO_ON:
        break;
    }
    int locked = FindLockedProgramFile();
    if (locked >= 0) {
        ShowMessage(dialog, TEXT_FILE_IN_USE, MB_ICONERROR, ProgramFileList[locked]);
        EndDialog(dialog, FOLDER_FAILED);
        return;
    }
    if (!StubUpToDate && !WriteStubLibrary()) {
        Fail(dialog, TEXT_EXTENSION_NOT_CREATED, MB_TASKMODAL | MB_ICONERROR);
        return;
    }
    EndDialog(dialog, FOLDER_ACCEPTED);
}

}  // namespace

// The documentation files and setup.cx on the medium, and TotalKB.
bool CheckMedium(HWND dialog)
{
    TotalKB = 0;
    if (!ProcessManifest(dialog, 0))
        return false;  // a missing file or a wrong time stamp was named
    char archive[264];
    WIN32_FIND_DATAA found;
    if (!FormatText(archive, sizeof archive, "%s" SETUP_ARCHIVE_NAME, SetupDir) ||
        FindFile(archive, &found) != 0) {
        MessageBoxA(nullptr, SETUP_ARCHIVE_NAME " is missing", nullptr, MB_OK);
        return false;
    }
    TotalKB = (TotalKB + found.nFileSizeLow) >> 10;
    return true;
}

void AcceptInstallFolder(HWND dialog)
{
    char folder[264];
    GetDlgItemTextA(dialog, IDC_FOLDER_FIELD, folder, FolderFieldLimit + 1);
    if (!TakeFolderText(folder)) {
        Refuse(dialog, TEXT_INVALID_FOLDER);
        return;
    }
    if (IsSetupFolder()) {
        Refuse(dialog, TEXT_SAME_FOLDER);
        return;
    }
    if (IsHelpFileLocked(InstallPrefix)) {
        Refuse(dialog, TEXT_FOLDER_READ_ONLY);
        return;
    }
    if (!ClearOldProgram(dialog) || !CheckMedium(dialog) || !EnterInstallFolder(dialog))
        return;
    CommitInstallFolder(dialog);
}
