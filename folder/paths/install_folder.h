// The install folder the user accepted, and the estimated size of the installation. They
// live here, below transfer/, because the copy reads them. InstallDir and InstallPrefix
// are written by the acceptance checks of the folder dialog (folder/dialog/acceptance.cpp,
// TakeFolderText) only; the work phase and the hand-off read them.
#pragma once

#include <windows.h>

extern char InstallDir[MAX_PATH];     // the folder, without a trailing separator (X:\ for a drive)
extern char InstallPrefix[MAX_PATH];  // InstallDir ending in a separator; file names are appended

// The size of the installation, which sets the meter's range. Written by two steps of
// the acceptance's medium check only (CheckMedium, folder/dialog/acceptance.cpp): it
// clears it, the manifest check (transfer/manifest.cpp, ProcessManifest in check mode)
// adds each documentation file's size in bytes, then CheckMedium adds setup.cx's size and
// turns the byte sum into KiB (>> 10). So it holds bytes during the check and KiB from
// then on.
extern DWORD TotalKB;

// Joins `prefix` (a folder ending in its separator) and a file name into `path` (`size`
// bytes). False when the join does not fit or is longer than a path (259 characters): it
// is refused, never cut to another file's name; a buffer of twice a path keeps the whole
// text for the message that names it.
bool JoinPath(char *path, size_t size, const char *prefix, const char *name);
// JoinPath of InstallPrefix and `name`. The accepted folder has room for every file name
// the setup writes: the join always succeeds for those.
bool InstallFilePath(char *path, size_t size, const char *name);
