// The process-wide values of the setup sequence. The sequence (setup/) is their one
// writer; the folder dialog, the transfer and the engine only read them.
#pragma once

#include <windows.h>

extern HINSTANCE SetupInstance;      // every resource is loaded through it
extern char SetupCaption[29];        // text 1021, caption of boxes and dialogs
extern HCURSOR CurrentCursor;        // the cursor the program wants shown
extern char SetupDir[MAX_PATH];      // folder of SETUP.EXE, with its trailing separator
extern FILETIME SetupFileTime;       // last-write time of SETUP.EXE
extern char HandOffText[MAX_PATH];   // what followed -argv0 (at most 259 characters)
extern FILETIME CopyFileTime;        // last-write time of the extracted corvex32.ex_
extern HWND ProgressDialog;          // the modeless progress dialog while it exists

// The proposed install folder, shown by the folder dialog; written by
// ComputeDefaultFolder.
constexpr size_t DefaultFolderSize = 264;
extern char DefaultFolder[DefaultFolderSize];  // "C:\Corvex" until ComputeDefaultFolder runs

// The main program's file name; inside setup.cx its last character is '_'.
constexpr const char MainProgramName[] = "CORVEX32.EXE";
