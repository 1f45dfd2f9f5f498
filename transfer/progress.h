// The progress dialog and its Meter control: the messages they answer (the engine's two,
// PDM_SETNAME and PDM_PROGRESS, come from base/progress_messages.h) and the value
// the dialog keeps for the copy.
#pragma once

#include <windows.h>

#include "base/names.h"
#include "base/progress_messages.h"
#include "base/values.h"
#include "transfer/progress_ids.h"

// Messages to a Meter control.
constexpr UINT MTR_SETRANGE = 1024;
constexpr UINT MTR_GETRANGE = 1025;
constexpr UINT MTR_SETPOS = 1026;
constexpr UINT MTR_GETPOS = 1027;

// Dialog 300 and its controls: transfer/progress_ids.h.

// The engine's last progress, in units of MeterUnitBytes; written by the progress dialog
// (transfer/progress_dialog.cpp) only.
extern DWORD ExtractSteps;
// The meter's position: the engine's progress and what the copy has done (CopiedBytes),
// in units of MeterUnitBytes.
DWORD MeterPosition();

// The Meter window class: a bar with the percentage position * 100 / range in its middle.
// Range and position live in the window's extra bytes (offsets 0 and 4, 32 bits each)
// and are read back as their low 16 bits.
constexpr const char MeterClassName[] = METER_CLASS_NAME;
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
