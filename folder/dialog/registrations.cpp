// The registrations of the product's shell extensions under HKEY_CLASSES_ROOT, removed
// before the installed main program starts (it registers them anew) and when the user
// switches the extension off.
#include "folder/handover.h"

#include "setup/base/text.h"

namespace {

// Key paths are formed in buffers of 512 bytes.
constexpr size_t kKeyPathSize = 512;

// The extensions' classes; the first is the class that the stub library serves.
const char *const kClassIds[] = {
    "{3f8a61d4-5c27-11ce-8b14-6a7c2e91d0f0}", "{3f8a61d5-5c27-11ce-8b14-6a7c2e91d0f0}",
    "{3f8a61d6-5c27-11ce-8b14-6a7c2e91d0f0}", "{3f8a61d7-5c27-11ce-8b14-6a7c2e91d0f0}",
    "{3f8a61d0-5c27-11ce-8b14-6a7c2e91d0f0}", "{3f8a61d1-5c27-11ce-8b14-6a7c2e91d0f0}",
    "{3f8a61d2-5c27-11ce-8b14-6a7c2e91d0f0}", "{3f8a61d3-5c27-11ce-8b14-6a7c2e91d0f0}",
};

// The handlers that name them; the last is the .ZIP type's info-tip handler, named by the
// system's info-tip interface.
const char *const kHandlerKeys[] = {
    "Corvex\\shellex\\DropHandler",
    "Directory\\shellex\\DragDropHandlers\\Corvex",
    "Drive\\shellex\\DragDropHandlers\\Corvex",
    "Folder\\shellex\\DragDropHandlers\\Corvex",
    "*\\shellex\\ContextMenuHandlers\\Corvex",
    "Folder\\shellex\\ContextMenuHandlers\\Corvex",
    "Directory\\shellex\\ContextMenuHandlers\\Corvex",
    ".ZIP\\ShellEx\\{00021500-0000-0000-c000-000000000046}",
};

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
    for (const char *classId : kClassIds) {
        char key[kKeyPathSize];
        FormatText(key, sizeof key, "CLSID\\%s", classId);
        DeleteRegistryTree(HKEY_CLASSES_ROOT, key);
    }
    for (const char *key : kHandlerKeys)
        DeleteRegistryTree(HKEY_CLASSES_ROOT, key);
    return 1;
}
