// The install folder the user accepted, and the estimated size of the installation.
// Written by the acceptance checks of the folder dialog; the work phase and the
// hand-off read them.
#pragma once

#include <windows.h>

extern char InstallDir[MAX_PATH];     // the folder, without a trailing separator (X:\ for a drive)
extern char InstallPrefix[MAX_PATH];  // InstallDir ending in a separator; file names are appended
extern DWORD TotalKB;                 // documentation files plus setup.cx, in KiB
