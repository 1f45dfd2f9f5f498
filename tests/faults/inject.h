// Starting a program with the fault library in its process: the program is held at its
// entry point until the library is loaded, so that every call of its own code is seen.
#pragma once

#include <windows.h>

#include <string>

#include "tests/support/driver.h"

namespace faults {

// Starts `commandLine` in `folder` with `library` loaded into it before its first
// instruction runs. A null process and `error` set when that cannot be done (the
// program is then ended).
driver::Program StartWithLibrary(const std::string &commandLine, const std::string &folder,
                                 const std::string &library, std::string *error);

}  // namespace faults
