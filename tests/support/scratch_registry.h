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
    // creating the key; `name` null is the key's default value.
    static void Set(HKEY root, const char *key, const char *name, const std::string &data,
                    DWORD type = REG_SZ, bool terminator = true);

private:
    std::string path_;
    HKEY classes_ = nullptr, machine_ = nullptr, user_ = nullptr;
};
