// The shell-extension handover, one job a file: the stub library carried as a resource
// (stub_resource.cpp, owns StubImage), its version against an installed stub
// (stub_version.cpp, owns StubUpToDate), the wait for the Explorer to release the
// extension's files (handover.cpp), switching the extension off with the user's consent
// (switch_off.cpp), writing the stub (stub_write.cpp) and the removal of the extension's
// registrations (registrations.cpp).
#pragma once

#include <windows.h>

struct StubImageBytes {
    const BYTE *bytes;  // the embedded library file, in the loaded resource; never freed
    DWORD size;
};
extern StubImageBytes StubImage;
extern int StubUpToDate;  // 1 once the stub in the install folder has the embedded version

// What the handover leaves the folder dialog to do.
enum HandoverResult {
    HANDOVER_GO_ON,         // the extension's files are free, or there are none
    HANDOVER_DECLINED,      // they stayed busy and the user would not switch it off
    HANDOVER_SWITCHED_OFF,  // they stayed busy and the extension was switched off
};

// StubImage from the resource "CX_SHL" of type "CXSHLEXT". 1, or 0 when it is missing.
int LoadStubResource();

// Finds the first VS_FIXEDFILEINFO in a raw library image whose eight version parts are
// all at most `bound`; copies its 52 bytes to `record`. 1, or 0.
int FindFixedFileInfo(const BYTE *bytes, DWORD size, unsigned bound, VS_FIXEDFILEINFO *record);

// Empties `stubPath` and sets StubUpToDate when the installed stub there has the file
// version of the embedded one.
void CheckStubVersion(char *stubPath);

// Waits for the stub and the real extension in the install folder to be released,
// showing the wait in the dialog's status and hint lines; if they stay busy, asks to
// switch the extension off.
HandoverResult HandOverShellExtension(HWND dialog);

// The user's yes to switching the extension off (switch_off.cpp): removes the
// registrations, sets the value that keeps the extension off (ShellExtensionSwitchKey)
// and tells the user to restart Windows and run the setup again.
void SwitchExtensionOff(HWND dialog);

// Writes StubImage to the install folder as CXSHLSTB.DLL with SetupFileTime. 1, or 0.
int WriteStubLibrary();

// Deletes root\subkey with every key below it. 0, or the registry error that stopped it
// (ERROR_BUFFER_OVERFLOW for a key path longer than 511 characters, which stays).
LONG DeleteRegistryTree(HKEY root, const char *subkey);

// Deletes the sixteen keys of the product's shell extensions under HKEY_CLASSES_ROOT; the
// .ZIP type's info-tip handler only while it names one of the product's classes (another
// archiver's stays). Always 1.
int RemoveShellExtensionRegistrations();
