// What a run may change outside the install folder, seen from outside: the files of drive
// C: (name, size, last-write time) and the registry below HKLM\Software and HKCU\Software
// (every key with its values), taken before and after a run and compared.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace faults {

struct Snapshot {
    std::map<std::string, std::string> files;  // upper-cased path -> size and time
    std::map<std::string, std::string> keys;   // upper-cased key path -> its values
    bool whole = false;                        // both registry trees were read
};

// Takes the snapshot; `scratch` is a folder of the campaign for the registry's saved
// copies (not on C:).
Snapshot TakeSnapshot(const std::string &scratch);

// The changes from `before` to `after` outside the folders `allowedFolders` (ending in
// '\') and the keys `allowedKeys` (paths as "HKLM\SOFTWARE\..."; their subkeys are
// allowed too, and the keys above them may be created but their values may not change),
// files first, each as "file PATH created" (or
// "removed", "changed") and "registry key PATH created" (or "removed", "changed"); empty
// when there are none.
std::vector<std::string> Changes(const Snapshot &before, const Snapshot &after,
                                 const std::vector<std::string> &allowedFolders,
                                 const std::vector<std::string> &allowedKeys);

}  // namespace faults
