// The checks run before the folder dialog, each of which decides whether the setup goes
// on: of the machine (Windows version, HTML Help control, administrator rights) and of
// the product's components that may be running (the main program and Zedozi Home, the
// Hotlist tray tool, the File Manager add-on).
#pragma once

#include <windows.h>

#include "base/names.h"
#include "setup/htmlhelp_ids.h"

// While the main program or Corvex Zedozi Home runs, asks Retry/Cancel. Returns 1 when
// neither runs (any more), 0 when the user chose Cancel.
int WaitForRunningPrograms();

// Asks a running Hotlist tray tool to close, waiting at most HotlistCloseTimeout for it
// to take the request; nothing is shown.
void CloseHotlist();

// The Hotlist tray tool's window as it stored it, or null.
HWND GetHotlistWindow();
// How long the close request to that window may take, in milliseconds. The tool's atom
// outlives a tool that crashed, and the stored handle may then name a window of a process
// that never answers: the setup goes on after this time whatever happened.
constexpr UINT HotlistCloseTimeout = 3000;

// Windows version: refuses Win32s and Windows NT before 4.0 with a box (owner `owner`).
// True when the system is accepted.
bool CheckWindowsVersion(HWND owner);

// HTML Help control: "hhctrl.ocx" by the system's usual library search must have file
// version 4.72.7325.0 or later. Otherwise dialog 400 runs and the result is false.
constexpr DWORD HtmlHelpMinimumMS = 0x00040048;  // 4.72
constexpr DWORD HtmlHelpMinimumLS = 0x1C9D0000;  // 7325.0
bool HtmlHelpVersionAccepted(DWORD mostSignificant, DWORD leastSignificant);
bool CheckHtmlHelp();

// Dialog 400, the HTML Help refusal (its ids in setup/htmlhelp_ids.h).
INT_PTR CALLBACK HtmlHelpDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Settings of the build: the page the Web button opens, and the address dialog 400 shows.
extern const char HelpUpdatePage[];
extern const char HelpUpdatePageShown[];

// The administrator probe (AdminProbeKey, AdminProbeValue in base/names.h).
// True when the user may not write under HKEY_CLASSES_ROOT "CLSID"; false also when
// "CLSID" cannot be read at all.
bool LacksAdminRights();
// True when a write and its removal worked under root\subkey\probeKey. A probe key that
// existed before is never deleted.
bool ProbeRegistryWrite(HKEY root, const char *subkey, const char *probeKey);

// The File Manager add-on: winfile.ini [AddOns] "Corvex" names its library; a running
// File Manager (class "WFS_Frame") lets it go on message 1543.
constexpr UINT FM_RELOAD_EXTENSIONS = WM_USER + 0x207;  // 1543
constexpr DWORD AddOnReleaseTimeout = 2000;             // milliseconds
// True when the setup may go on; false after the box that the add-on cannot be closed.
bool UnloadFileManagerAddOn();
