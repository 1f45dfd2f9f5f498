// Probes of the machine and of running product components, run before the folder dialog.
#pragma once

#include <windows.h>

#include "base/names.h"
#include "setup/htmlhelp_ids.h"

// The Hotlist tray tool's window as it stored it, or null.
HWND GetHotlistWindow();
// How long the close request to that window may take, in milliseconds. The tool's atom
// outlives a tool that crashed, and the stored handle may then name a window of a process
// that never answers: the setup goes on after this time whatever happened.
constexpr UINT HotlistCloseTimeout = 3000;

// Windows version: refuses Win32s and Windows NT before 4.0 with text 1052 (owner
// `owner`). True when the system is accepted.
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
// True when the setup may go on; false after texts 1044 and 1045 were shown.
bool UnloadFileManagerAddOn();
