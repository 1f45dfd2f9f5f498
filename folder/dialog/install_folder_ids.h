// Dialog 100, the install-folder dialog, and its controls: the ids its resource script
// (install_folder.rc) and its code share. Plain macros, which the resource compiler reads.
#pragma once

#define IDD_INSTALL_FOLDER 100
#define IDC_FOLDER_FIELD 101
#define IDC_FOLDER_STATUS 106  // also the shell-extension wait notice
#define IDC_FOLDER_HINT 107    // also the wait's row of asterisks
#define IDC_FOLDER_BROWSE 108
