// The setup's own stages around the checks of probes.h: start-up, the command line and
// the setup's location before the folder dialog, the work phase and the hand-off after
// it. Its process-wide values are declared in the base (base/values.h); only these stages
// and the checks write them.
#pragma once

#include <windows.h>

#include "base/values.h"

// Start-up: instance, common controls, caption, arrow cursor.
void StartSetup(HINSTANCE instance);

// Fills HandOffText from the argument part of the command line.
void ParseCommandLine(const char *commandLine);

// SetupDir and SetupFileTime from the program's own file.
void RecordSetupLocation();

// Renames the extracted main program (file name with '_' as its last character) to
// folderPrefix + fileName. Returns 1, or 0 after the box that it cannot be written.
int PlaceMainProgram(HWND owner, const char *folderPrefix, const char *fileName);

// Unpacks SetupDir's setup.cx into InstallDir with the engine (every entry, last path
// components only, a damaged entry ending the run); true iff the run completed.
bool ExtractSetupArchive(void *owner);

// After the folder dialog accepted a folder: extraction and copy under the progress
// dialog, then the main program put in place. Returns 1 when the hand-off may follow,
// 0 after the setup's failure text was shown.
int RunWorkPhase();

// Enters InstallDir and starts the installed main program with /install.
void HandOff();
