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

// The handlers that name them, under names of the product's own.
const char *const kHandlerKeys[] = {
    "Corvex\\shellex\\DropHandler",
    "Directory\\shellex\\DragDropHandlers\\Corvex",
    "Drive\\shellex\\DragDropHandlers\\Corvex",
    "Folder\\shellex\\DragDropHandlers\\Corvex",
    "*\\shellex\\ContextMenuHandlers\\Corvex",
    "Folder\\shellex\\ContextMenuHandlers\\Corvex",
    "Directory\\shellex\\ContextMenuHandlers\\Corvex",
};

// The .ZIP type's info-tip handler, removed last. Its name is the system's info-tip
// interface, not one of the product's classes: whichever archiver owns the type registers
// its handler here, and the key is the product's only while its default value names one
// of the product's classes.
constexpr char kInfoTipHandlerKey[] = ".ZIP\\ShellEx\\{00021500-0000-0000-c000-000000000046}";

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
    for (const char *classId : kClassIds)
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
    for (const char *classId : kClassIds) {
        char key[kKeyPathSize];
        FormatText(key, sizeof key, "CLSID\\%s", classId);
        DeleteRegistryTree(HKEY_CLASSES_ROOT, key);
    }
    for (const char *key : kHandlerKeys)
        DeleteRegistryTree(HKEY_CLASSES_ROOT, key);
    if (NamesProductClass(kInfoTipHandlerKey))
        DeleteRegistryTree(HKEY_CLASSES_ROOT, kInfoTipHandlerKey);
    return 1;
}
