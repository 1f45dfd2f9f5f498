// The shell-extension handover run by the folder acceptance: the embedded stub library,
// its version against the stub already in the folder, the wait for the Explorer to let
// go of the stub and the real extension, and writing the stub. Owns StubImage and
// StubUpToDate.
#include "folder/handover.h"

#include "folder/folder_dialog.h"
#include "folder/install_folder.h"
#include "folder/paths.h"
#include "setup/base/messages.h"
#include "setup/base/text.h"
#include "setup/base/textids.h"
#include "setup/base/values.h"
#include "transfer/manifest.h"

StubImageBytes StubImage;
int StubUpToDate;

namespace {

constexpr char kStubName[] = "CXSHLSTB.DLL";
constexpr char kRealExtensionName[] = "cxshlex1.dll";

// The signature that starts every VS_FIXEDFILEINFO record, and the record's size.
constexpr DWORD kFixedInfoSignature = 0xFEEF04BD;
constexpr DWORD kFixedInfoSize = sizeof(VS_FIXEDFILEINFO);
static_assert(kFixedInfoSize == 52, "thirteen 32-bit fields");

// The first wait is silent; then the dialog tells the user and adds an asterisk for every
// further second, at most 15 times, before a last second: 500 + 15 x 1000 + 1000 ms.
constexpr DWORD kSilentWait = 500;
constexpr DWORD kVisibleWait = 1000;
constexpr int kVisibleWaits = 15;

DWORD Read32(const BYTE *p)
{
    return p[0] | p[1] << 8 | p[2] << 16 | DWORD(p[3]) << 24;
}

// The eight 16-bit parts of the file and product versions, bytes 8 to 23 of the record.
bool PartsWithin(const BYTE *record, unsigned bound)
{
    for (int offset = 8; offset < 24; offset += 2)
        if (unsigned(record[offset] | record[offset + 1] << 8) > bound)
            return false;
    return true;
}

void FolderFile(char (&path)[264], const char *name)
{
    FormatText(path, sizeof path, "%s%s", InstallPrefix, name);
}

// After step 4's silent wait: the notice in static 106, then a growing row in 107.
bool WaitVisibly(HWND dialog, const char *stubPath, const char *extensionPath)
{
    char notice[256];
    if (LoadStringA(SetupInstance, TEXT_WAIT_FOR_EXTENSION, notice, sizeof notice - 1) <= 0)
        notice[0] = '\0';
    SetDlgItemTextA(dialog, IDC_FOLDER_STATUS, notice);
    SetDlgItemTextA(dialog, IDC_FOLDER_HINT, "");
    for (int attempt = 0; attempt < kVisibleWaits; attempt++) {
        if (WaitForFilesUnlocked(kVisibleWait, stubPath, extensionPath))
            break;
        char row[258];
        GetDlgItemTextA(dialog, IDC_FOLDER_HINT, row, 256);
        AppendText(row, sizeof row, "*");
        SetDlgItemTextA(dialog, IDC_FOLDER_HINT, row);
    }
    return WaitForFilesUnlocked(kVisibleWait, stubPath, extensionPath);
}

// Yes to text 1039: the registrations go, the value keeps the extension off, the user is
// told to restart Windows and run the setup again.
void SwitchExtensionOff(HWND dialog)
{
    RemoveShellExtensionRegistrations();
    HKEY key;
    if (RegCreateKeyA(HKEY_CURRENT_USER, ShellExtensionSwitchKey, &key) == ERROR_SUCCESS) {
        // One byte, "0", without a terminator.
        RegSetValueExA(key, ShellExtensionSwitchValue, 0, REG_SZ, reinterpret_cast<const BYTE *>("0"), 1);
        RegCloseKey(key);
    }
    MessageBoxA(dialog, LoadMessage(TEXT_EXTENSION_SWITCHED_OFF), SetupCaption, MB_ICONINFORMATION);
}

}  // namespace

int LoadStubResource()
{
    HRSRC resource = FindResourceA(SetupInstance, "CX_SHL", "CXSHLEXT");
    if (resource == nullptr)
        return 0;
    // A size of 0 is the system failing to say it: a stub of no bytes cannot be written.
    DWORD size = SizeofResource(SetupInstance, resource);
    if (size == 0)
        return 0;
    HGLOBAL loaded = LoadResource(SetupInstance, resource);
    const void *bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (bytes == nullptr)
        return 0;
    StubImage.bytes = static_cast<const BYTE *>(bytes);
    StubImage.size = size;
    return 1;
}

int FindFixedFileInfo(const BYTE *bytes, DWORD size, unsigned bound, VS_FIXEDFILEINFO *record)
{
    if (bytes == nullptr || size < kFixedInfoSize)
        return 0;
    for (DWORD start = 0; start <= size - kFixedInfoSize; start++) {
        const BYTE *candidate = bytes + start;
        if (candidate[0] != 0xBD || Read32(candidate) != kFixedInfoSignature ||
            !PartsWithin(candidate, bound))
            continue;
        CopyMemory(record, candidate, kFixedInfoSize);
        return 1;
    }
    return 0;
}

void CheckStubVersion(char *stubPath)
{
    DWORD installedHigh, installedLow;
    if (!GetFileVersionNumbers(stubPath, &installedHigh, &installedLow))
        return;
    VS_FIXEDFILEINFO embedded;
    if (!FindFixedFileInfo(StubImage.bytes, StubImage.size, 20, &embedded))
        return;
    if (installedHigh == embedded.dwFileVersionMS && installedLow == embedded.dwFileVersionLS) {
        stubPath[0] = '\0';  // neither waited for nor written
        StubUpToDate = 1;
    }
}

int WaitForFilesUnlocked(DWORD milliseconds, const char *first, const char *second)
{
    DWORD start = GetTickCount();
    while (WithinTimeout(start, GetTickCount(), milliseconds)) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&message);
        if (CanOpenExclusive(first) && CanOpenExclusive(second))
            return 1;
    }
    return 0;
}

INT_PTR HandOverShellExtension(HWND dialog)
{
    char stubPath[264];
    char extensionPath[264];
    WIN32_FIND_DATAA found;
    FolderFile(stubPath, kStubName);
    if (FindFile(stubPath, &found) != 0)
        stubPath[0] = '\0';
    else
        CheckStubVersion(stubPath);
    FolderFile(extensionPath, kRealExtensionName);
    if (FindFile(extensionPath, &found) != 0)
        extensionPath[0] = '\0';

    if (stubPath[0] == '\0' && extensionPath[0] == '\0')
        return HANDOVER_GO_ON;
    if (WaitForFilesUnlocked(kSilentWait, stubPath, extensionPath) ||
        WaitVisibly(dialog, stubPath, extensionPath))
        return HANDOVER_GO_ON;

    if (MessageBoxA(dialog, LoadMessage(TEXT_EXTENSION_NOT_CLOSED), SetupCaption,
                    MB_YESNO | MB_ICONERROR) != IDYES)
        return FOLDER_FAILED;
    SwitchExtensionOff(dialog);
    return FOLDER_QUIET_END;
}

int WriteStubLibrary()
{
    char path[264];
    FolderFile(path, kStubName);
    HFILE file = _lcreat(path, 0);
    if (file == HFILE_ERROR)
        return 0;
    if (_lwrite(file, reinterpret_cast<LPCCH>(StubImage.bytes), StubImage.size) != StubImage.size) {
        _lclose(file);
        return 0;  // the incomplete file stays
    }
    HANDLE handle = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(file));
    SetFileTime(handle, &SetupFileTime, &SetupFileTime, &SetupFileTime);
    _lclose(file);
    return 1;
}
