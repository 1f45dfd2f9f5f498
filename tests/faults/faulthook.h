// The fault library loaded into SETUP.EXE by the campaign: the table of platform calls it
// redirects, and the one question every wrapper asks before it calls the system.
#pragma once

#include <windows.h>

// One redirected import: `wrapper` stands in the import address table where the system's
// function was, and `real` holds the system's function the wrapper calls.
struct FaultPoint {
    const char *name;   // the exported name, as the import table and GetProcAddress give it
    const char *kind;   // the kind of call the campaign reports it under
    void *wrapper;
    void **real;
    LONG calls;         // how often the program called it so far
};

// The points, in the table's order; null when `name` is none of them.
FaultPoint *FaultPoints(unsigned *count);
FaultPoint *FindFaultPoint(const char *name);

// Counts a call of the point whose real function lives in `real`, logs it, and says
// whether this is the one call to fail. The wrapper then fails it the way the system
// would: its own error value and SetLastError. `path` is the file, folder, library or
// command line the call names, if it names one.
bool FailThisCall(void **real, const char *path = nullptr);

// Logs a result worth knowing outside (the start of a program), after the call.
void LogResult(const char *name, long long result);

// Chooses the call to fail from now on, for tests that load the library into their own
// process: the `call`th call of `name` (0: none) from this moment, counting only calls
// whose path contains `pathPart` without regard to case when it is not empty.
extern "C" __declspec(dllexport) void CxFaultArm(const char *name, long call, const char *pathPart);
