// The Hotlist tray tool's window handle, read from the registry value the tool writes.
#include "setup/probes.h"

#include "base/libc.h"

HWND GetHotlistWindow()
{
    char text[33] = "";  // 32 bytes of value and a terminator we always keep
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, HotlistKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
        DWORD size = 32;
        if (RegQueryValueExA(key, HotlistValue, nullptr, nullptr, reinterpret_cast<BYTE *>(text),
                             &size) != ERROR_SUCCESS)
            text[0] = '\0';
        RegCloseKey(key);
    }
    text[32] = '\0';  // a value without a terminator of its own ends here
    return reinterpret_cast<HWND>(static_cast<LONG_PTR>(TextToLong(text)));
}
