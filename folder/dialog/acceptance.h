// What OK in dialog 100 runs (acceptance.cpp): the checks and preparations of the folder
// in the field, which end the dialog themselves. Owns ProgramFileList.
#pragma once

#include <windows.h>

// OK: validates and prepares the folder in the field. Either shows a message and leaves
// the dialog open, or ends it with FOLDER_ACCEPTED, FOLDER_FAILED or FOLDER_QUIET_END.
// Returns 0.
int AcceptInstallFolder(HWND dialog);

// Steps 10 to 12 of OK, also run by the work-phase harness without the dialog: the
// manifest check of the medium and setup.cx beside it, which set TotalKB (the KiB of the
// documentation files and setup.cx). False after text 1013 or 1023 or "setup.cx is
// missing" was shown (owner `dialog`).
bool CheckMedium(HWND dialog);

// The program files of an existing installation that must not be in use; ends with null.
extern const char *const ProgramFileList[];

// True when prefix + "corvex.hlp" exists and cannot be had exclusively within 250 ms.
bool IsHelpFileLocked(const char *folderPrefix);
// Index in ProgramFileList of the first file in the install folder that exists and is in
// use, or -1.
int FindLockedProgramFile();
