// The progress dialog and its Meter control: the messages they answer, and the two
// values the dialog keeps for the engine and the copy.
#pragma once

#include <windows.h>

// Private messages to the progress dialog.
constexpr UINT PDM_SETNAME = 1302;   // lParam: the entry being decoded (text)
constexpr UINT PDM_PROGRESS = 1304;  // wParam: engine progress in units of 10,240 bytes;
                                     // the reply is CancelFlag
// Messages to a Meter control.
constexpr UINT MTR_SETRANGE = 1024;
constexpr UINT MTR_GETRANGE = 1025;
constexpr UINT MTR_SETPOS = 1026;
constexpr UINT MTR_GETPOS = 1027;

// Controls of the progress dialog.
constexpr int IDC_PROGRESS_METER = 100;
constexpr int IDC_PROGRESS_NAME = 104;

extern int CancelFlag;      // set once the user confirmed Cancel; the engine and the copy stop
extern DWORD ExtractSteps;  // the engine's last progress, in units of 10,240 bytes
