// The install-folder dialog (resource 100): the proposed folder in an edit field, a
// Browse button over the system's folder browser, and OK, which runs the acceptance
// checks that end the dialog themselves.
#pragma once

#include <windows.h>

#include "folder/dialog/end_codes.h"
#include "folder/dialog/install_folder_ids.h"

// The procedure of dialog 100, run modally with no owner; it ends with one of the end
// codes of folder/dialog/end_codes.h.
INT_PTR CALLBACK InstallFolderDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
