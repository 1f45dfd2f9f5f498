// The C library's behaviour that the program relies on, written on the system's calls:
// SETUP.EXE links no C run-time library (base/runtime.cpp has the plain C functions).
#pragma once

// The decimal number at the start of `text` as the C library's atol reads it: leading
// white space (blank, tab, line feed, vertical tab, form feed, carriage return) skipped,
// one optional '+' or '-', then digits up to the first non-digit; no digits give 0. A
// number beyond 32 bits keeps its low 32 bits (it wraps around), as msvcrt's atol does.
long TextToLong(const char *text);

// The C library's directory change (_chdir): makes `path` the process's current directory
// and, unless it is a UNC path, also the current directory of its drive (the "=X:"
// environment value the system keeps it in). 0 on success, -1 when either fails.
int ChangeDirectory(const char *path);
