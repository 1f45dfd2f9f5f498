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

// Dialog 300 and its controls.
constexpr int IDD_PROGRESS = 300;
constexpr int IDC_PROGRESS_METER = 100;
constexpr int IDC_PROGRESS_TITLE = 103;  // the fixed line "Installiere"
constexpr int IDC_PROGRESS_NAME = 104;   // the file being worked on

// Bytes in one unit of the meter: engine progress and copied bytes count in it.
constexpr DWORD MeterUnitBytes = 10240;

extern int CancelFlag;      // set once the user confirmed Cancel; the engine and the copy stop
extern DWORD ExtractSteps;  // the engine's last progress, in units of 10,240 bytes

// The Meter window class: a bar with the percentage position * 100 / range in its middle.
// Range and position live in the window's extra bytes (offsets 0 and 4, 32 bits each)
// and are read back as their low 16 bits.
constexpr const char MeterClassName[] = "Meter";
constexpr int MeterRangeOffset = 0;
constexpr int MeterPositionOffset = 4;
constexpr int MeterExtraBytes = 8;

// Registers the class for `instance`; called once before any dialog is created.
void RegisterMeterClass(HINSTANCE instance);
LRESULT CALLBACK MeterWndProc(HWND meter, UINT message, WPARAM wParam, LPARAM lParam);
// Paints the meter's whole client area into `dc` (the meter's WM_PAINT, and tests that
// paint it into a bitmap).
void PaintMeter(HWND meter, HDC dc);

// The procedure of dialog 300, created modelessly and kept in ProgressDialog.
INT_PTR CALLBACK ProgressDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
