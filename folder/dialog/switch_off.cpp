// Switching the shell extension off when its files stay busy and the user agrees: the
// registrations go, a value keeps the extension off, and the user is told what to do.
#include "folder/dialog/handover.h"

#include "base/messages.h"
#include "base/names.h"
#include "base/textids.h"

// Yes to switching the extension off: the registrations go, the value keeps the extension off, the user is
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
    ShowText(dialog, TEXT_EXTENSION_SWITCHED_OFF, MB_ICONINFORMATION);
}
