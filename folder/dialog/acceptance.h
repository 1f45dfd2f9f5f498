// What OK in dialog 100 runs (acceptance.cpp): the checks and preparations of the folder
// in the field, which end the dialog themselves.
#pragma once

#include <windows.h>

// The folder field holds at most this many characters.
constexpr int FolderFieldLimit = 259;

// OK: validates and prepares the folder in the field. Either shows a message and leaves
// the dialog open, or ends it with one of the end codes of folder/dialog/end_codes.h.
void AcceptInstallFolder(HWND dialog);

// The check of the medium, also run by the work-phase harness without the dialog: the
// documentation files and setup.cx beside SETUP.EXE, which set TotalKB (the KiB of the
// documentation files and setup.cx). False after the box that names a missing file or a
// wrong time stamp, or "setup.cx is missing", was shown (owner `dialog`).
bool CheckMedium(HWND dialog);
