// What a finished install must hold, read from the medium itself: every entry of its
// setup.cx whole in the install folder (the main program under its final name) with the
// entry's stamp, the documentation files with the main program's stamp, the stub library
// beside them with SETUP.EXE's.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace faults {

// An entry of the medium's setup.cx as it is installed: its name in the install folder,
// its CRC-32 and its stamp (the entry's local MS-DOS time).
struct SetupEntry {
    std::string name;
    unsigned long crc;
    FILETIME stamp;
};
// The entries of `medium`'s setup.cx (ending in '\') from its central directory; empty
// when it has none that can be read.
std::vector<SetupEntry> SetupEntries(const std::string &medium);

// Empty when the install folder `folder` (ending in '\') holds the whole product of
// `medium` (ending in '\') and the stub library `stub`; else what is missing or damaged.
std::string CheckInstalled(const std::string &folder, const std::string &medium, const std::string &stub);

}  // namespace faults
