// The registrations of the product's shell extensions under HKEY_CLASSES_ROOT, removed
// before the installed main program starts (it registers them anew) and when the user
// switches the extension off.
#include "folder/dialog/handover.h"

#include "setup/base/names.h"
#include "setup/base/text.h"

namespace {

// Key paths are formed in buffers of 512 bytes.
constexpr size_t kKeyPathSize = 512;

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
        FormatText(key, sizeof key, "CLSID\\%s", classId);
        DeleteRegistryTree(HKEY_CLASSES_ROOT, key);
    }
    for (const char *key : ShellExtensionHandlerKeys)
        DeleteRegistryTree(HKEY_CLASSES_ROOT, key);
    return 1;
}
