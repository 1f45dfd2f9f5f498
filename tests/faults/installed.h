// What a finished install must hold, read from the medium itself: every entry of its
// setup.cx whole in the install folder (the main program under its final name), the
// documentation files with the main program's stamp, the stub library beside them.
#pragma once

#include <string>

namespace faults {

// Empty when the install folder `folder` (ending in '\') holds the whole product of
// `medium` (ending in '\') and the stub library `stub`; else what is missing or damaged.
std::string CheckInstalled(const std::string &folder, const std::string &medium, const std::string &stub);

}  // namespace faults
