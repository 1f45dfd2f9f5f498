// The registrations of the product's shell extensions under HKEY_CLASSES_ROOT, removed
// before the installed main program starts (it registers them anew) and when the user
// switches the extension off.
#include "folder/dialog/handover.h"

#include "base/names.h"
#include "base/text.h"

namespace {

// Key paths are formed in buffers of 512 bytes.
constexpr size_t kKeyPathSize = 512;

// True when the default value of HKEY_CLASSES_ROOT\key is a text naming one of the
// product's classes, in any letter case.
bool NamesProductClass(const char *key)
{
    HKEY opened;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key, 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS)
        return false;
    // A class id has 38 characters; a longer value is no class of ours.
    char value[40];
    DWORD type = 0;
    DWORD size = sizeof value - 1;
    LONG result = RegQueryValueExA(opened, nullptr, nullptr, &type, reinterpret_cast<BYTE *>(value), &size);
    RegCloseKey(opened);
    if (result != ERROR_SUCCESS || type != REG_SZ)
        return false;
    value[size] = '\0';  // a value stored without its terminator ends here
    for (const char *classId : ShellExtensionClassIds)
        if (lstrcmpiA(value, classId) == 0)
            return true;
    return false;
}

}  // namespace

LONG DeleteRegistryTree(HKEY root, const char *subkey)
{
    HKEY key;
    LONG result = RegOpenKeyExA(root, subkey, 0, KEY_ALL_ACCESS, &key);
    if (result != ERROR_SUCCESS)
        return result;
    for (;;) {
        char name[kKeyPathSize];
        if (RegEnumKeyA(key, 0, name, sizeof name) != ERROR_SUCCESS) {
            result = RegDeleteKeyA(root, subkey);
            break;
        }
        // A child path that does not fit is refused, never cut: a cut path names
        // another key.
        char child[kKeyPathSize];
        if (!FormatText(child, sizeof child, "%s\\%s", subkey, name)) {
            result = ERROR_BUFFER_OVERFLOW;
            break;
        }
        result = DeleteRegistryTree(root, child);
        if (result != ERROR_SUCCESS)
            break;
    }
    RegCloseKey(key);
    return result;
}

int RemoveShellExtensionRegistrations()
{
    for (const char *classId : ShellExtensionClassIds) {
        char key[kKeyPathSize];
        FormatText(key, sizeof key, CLASS_IDS_KEY "\\%s", classId);
        DeleteRegistryTree(HKEY_CLASSES_ROOT, key);
    }
    for (const char *key : ShellExtensionHandlerKeys)
        DeleteRegistryTree(HKEY_CLASSES_ROOT, key);
    if (NamesProductClass(InfoTipHandlerKey))
        DeleteRegistryTree(HKEY_CLASSES_ROOT, InfoTipHandlerKey);
    return 1;
}
