// The Windows version check: Win32s and Windows NT before 4.0 cannot take Corvex.
#include "setup/probes.h"

#include "base/messages.h"
#include "base/textids.h"

bool CheckWindowsVersion(HWND owner)
{
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof version;  // the basic record, 148 bytes
    if (GetVersionExA(&version) && version.dwPlatformId != VER_PLATFORM_WIN32s &&
        (version.dwPlatformId != VER_PLATFORM_WIN32_NT || version.dwMajorVersion >= 4))
        return true;
    ShowText(owner, TEXT_WINDOWS_UNSUPPORTED, MB_ICONERROR);
    return false;
}
