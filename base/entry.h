// An entry of a loaded library, looked up by name as the function type it is called by.
// Header-only, so that the stub library (shlstub/), which links nothing of ours, uses it
// too.
#pragma once

#include <windows.h>

// Null when the library does not export `name`. GetProcAddress gives every entry one
// pointer type; the cast goes through void * to the entry's own.
template <typename Function>
Function LibraryEntry(HMODULE module, const char *name)
{
    return reinterpret_cast<Function>(reinterpret_cast<void *>(GetProcAddress(module, name)));
}
