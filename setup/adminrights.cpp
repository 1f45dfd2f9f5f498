// The administrator probe: whether the user may write under HKEY_CLASSES_ROOT "CLSID",
// found out by writing there and removing the write at once.
#include "setup/probes.h"

namespace {

constexpr REGSAM kProbeAccess = KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY;

}  // namespace

bool ProbeRegistryWrite(HKEY root, const char *subkey, const char *probeKey)
{
    bool result = false;
    HKEY parent;
    if (RegOpenKeyExA(root, subkey, 0, kProbeAccess, &parent) != ERROR_SUCCESS)
        return false;
    HKEY probe;
    if (RegOpenKeyExA(parent, probeKey, 0, kProbeAccess, &probe) == ERROR_SUCCESS) {
        static const char data[] = "0";  // REG_SZ, 2 bytes with the terminator
        if (RegSetValueExA(probe, AdminProbeValue, 0, REG_SZ,
                           reinterpret_cast<const BYTE *>(data), sizeof data) == ERROR_SUCCESS &&
            RegDeleteValueA(probe, AdminProbeValue) == ERROR_SUCCESS)
            result = true;
        RegCloseKey(probe);
    } else {
        DWORD disposition = 0;
        if (RegCreateKeyExA(parent, probeKey, 0, nullptr, REG_OPTION_NON_VOLATILE, kProbeAccess,
                            nullptr, &probe, &disposition) == ERROR_SUCCESS) {
            RegCloseKey(probe);
            // Only a key this probe made is deleted; one that appeared in the meantime
            // (or could not be opened but existed) stays, and the probe counts as failed.
            if (disposition == REG_CREATED_NEW_KEY && RegDeleteKeyA(parent, probeKey) == ERROR_SUCCESS)
                result = true;
        }
    }
    RegCloseKey(parent);
    return result;
}

bool LacksAdminRights()
{
    HKEY classes;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, CLASS_IDS_KEY, 0, KEY_READ, &classes) != ERROR_SUCCESS)
        return false;  // nothing to probe: the setup goes on
    RegCloseKey(classes);
    return !ProbeRegistryWrite(HKEY_CLASSES_ROOT, CLASS_IDS_KEY, AdminProbeKey);
}
