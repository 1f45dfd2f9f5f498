// The stages of the setup sequence. Its process-wide values are declared in the base
// (base/values.h); only these stages write them.
#pragma once

#include <windows.h>

#include "base/values.h"

// Steps 1 to 3: instance, common controls, caption, arrow cursor.
void StartSetup(HINSTANCE instance);

// Steps 7 and 8: while the main program or Corvex Zedozi Home runs, asks Retry/Cancel.
// Returns 1 when neither runs (any more), 0 when the user chose Cancel.
int WaitForRunningPrograms();

// Step 9: asks a running Hotlist tray tool to close, waiting at most HotlistCloseTimeout
// for it to take the request; nothing is shown.
void CloseHotlist();

// Fills HandOffText from the argument part of the command line.
void ParseCommandLine(const char *commandLine);

// Step 12: SetupDir and SetupFileTime from the program's own file.
void RecordSetupLocation();

// Renames the extracted main program (file name with '_' as its last character) to
// folderPrefix + fileName. Returns 1, or 0 after text 1018 was shown.
int PlaceMainProgram(HWND owner, const char *folderPrefix, const char *fileName);

// Unpacks SetupDir's setup.cx into InstallDir with the engine (every entry, last path
// components only, a damaged entry ending the run); true iff the run completed.
bool ExtractSetupArchive(void *owner);

// Steps 16 to 23, after the folder dialog accepted a folder: extraction and copy under
// the progress dialog, then the main program put in place. Returns 1 when the hand-off
// may follow, 0 after text 1006 was shown.
int RunWorkPhase();

// Step 24: enters InstallDir and starts the installed main program with /install.
void HandOff();
