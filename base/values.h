// The process-wide values that lower layers read but the layers above them write: they
// live here, at the bottom, so that every reader can link them. Each one names the one
// file that writes it; no other file of the program does (tests set them as fixtures).
#pragma once

#include <windows.h>

extern HINSTANCE SetupInstance;      // every resource is loaded through it;
                                     // written by setup/sequence.cpp (StartSetup)
extern char SetupCaption[29];        // TEXT_SETUP_CAPTION, caption of boxes and dialogs;
                                     // written by setup/sequence.cpp (StartSetup)
extern HCURSOR CurrentCursor;        // the cursor the program wants shown; written by
                                     // setup/sequence.cpp, then setup/workphase.cpp
extern char SetupDir[MAX_PATH];      // folder of SETUP.EXE, with its trailing separator;
                                     // written by setup/sequence.cpp (RecordSetupLocation)
extern FILETIME SetupFileTime;       // last-write time of SETUP.EXE;
                                     // written by setup/sequence.cpp (RecordSetupLocation)
extern char HandOffText[MAX_PATH];   // what followed -argv0 (at most 259 characters);
                                     // written by setup/cmdline.cpp (ParseCommandLine)
extern FILETIME CopyFileTime;        // last-write time of the extracted main program;
                                     // written by setup/workphase.cpp (RunWorkPhase)
extern HWND ProgressDialog;          // the modeless progress dialog while it exists;
                                     // written by setup/workphase.cpp (RunWorkPhase)

// Set once the user confirmed Cancel in the progress dialog; the engine and the copy read
// it after each drain of the queue and stop. Written by transfer/progress_dialog.cpp only.
extern int CancelFlag;

// The proposed install folder, shown by the folder dialog. FALLBACK_INSTALL_FOLDER until
// ComputeDefaultFolder runs; written by setup/default_folder.cpp only.
constexpr size_t DefaultFolderSize = 264;
extern char DefaultFolder[DefaultFolderSize];

// The main program's file name; inside setup.cx its last character is '_'.
constexpr const char MainProgramName[] = "CORVEX32.EXE";
