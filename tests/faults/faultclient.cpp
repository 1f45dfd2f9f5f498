// Focused tests' access to the fault library: its path in the build, its arming in this
// process, and programs started with it.
#include "tests/faults/faultclient.h"

#include <windows.h>

#include "tests/support/scenario.h"

namespace faults {

std::string FaultLibrary()
{
    return scenario::BuildFolder() + "tests\\faults\\cxfault.dll";
}

bool FailInThisProcess(const char *name, long call, const char *pathPart)
{
    typedef void (*ArmFunction)(const char *, long, const char *);
    // The handle is never freed, because the import table now points at wrappers inside the
    // library. A repeated call finds it loaded and only arms it anew.
    HMODULE library = LoadLibraryA(FaultLibrary().c_str());
    auto arm = reinterpret_cast<ArmFunction>(
        reinterpret_cast<void *>(library != nullptr ? GetProcAddress(library, "CxFaultArm") : nullptr));
    if (arm == nullptr)
        return false;
    arm(name, call, pathPart);
    return true;
}

driver::Program StartFailing(const std::string &commandLine, const std::string &folder, const std::string &name,
                             long call, const std::string &pathPart)
{
    // "CreateFileA", 2 and "a b.inf" give "CreateFileA 2 a b.inf"; ReadSettings splits at the
    // first two blanks only, so the path part may hold blanks.
    std::string target = name + " " + std::to_string(call) + (pathPart.empty() ? "" : " " + pathPart);
    SetEnvironmentVariableA("CX_FAULT_TARGET", target.c_str());
    std::string error;
    driver::Program program = StartWithLibrary(commandLine, folder, FaultLibrary(), &error);
    // The program received its own copy of the environment at creation, so this leaves it armed
    // while later programs inherit no target.
    SetEnvironmentVariableA("CX_FAULT_TARGET", nullptr);
    return program;
}

}  // namespace faults
