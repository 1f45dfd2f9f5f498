// Registry roots of the test process mapped to scratch keys of its own, so that in-process
// tests can lay out HKEY_CLASSES_ROOT, HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER as a case
// needs without touching what other tests under the same Wine see.
#pragma once

#include <windows.h>

#include <string>

class ScratchRegistry {
public:
    ScratchRegistry();   // maps the three roots to empty keys
    ~ScratchRegistry();  // maps them back and deletes the scratch keys

    // Sets a value (REG_SZ unless told otherwise, the terminator counted) under root\key,
    // creating the key; `name` null is the key's default value. A text without its
    // terminator is written so that the registry keeps it so (StoredSize tells).
    static void Set(HKEY root, const char *key, const char *name, const std::string &data,
                    DWORD type = REG_SZ, bool terminator = true);
    // The size in bytes of the value as the registry holds it, as RegQueryValueExA reports
    // it; 0 when there is none.
    static DWORD StoredSize(HKEY root, const char *key, const char *name);

private:
    std::string path_;
    HKEY classes_ = nullptr, machine_ = nullptr, user_ = nullptr;
};
