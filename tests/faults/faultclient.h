// The fault library for focused tests: failing one chosen platform call, either in the
// test's own process or in a program the test starts.
#pragma once

#include <string>

#include "tests/faults/inject.h"

namespace faults {

// The fault library of this build.
std::string FaultLibrary();

// Loads the fault library into this process (its imports are then redirected for the
// rest of the process) and fails the `call`th call of `name` from now on, counting only
// calls whose path contains `pathPart` when it is not empty. False when the library does
// not load.
bool FailInThisProcess(const char *name, long call, const char *pathPart = "");

// Starts `commandLine` in `folder` with the fault library failing the `call`th call of
// `name` (whose path contains `pathPart`, when given) in it.
driver::Program StartFailing(const std::string &commandLine, const std::string &folder, const std::string &name,
                             long call, const std::string &pathPart = std::string());

}  // namespace faults
