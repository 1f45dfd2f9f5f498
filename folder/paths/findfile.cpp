// The find-first existence test that the folder checks, the manifest and the sequence
// share: one search, closed at once, its entry kept for the caller.
#include "folder/paths/paths.h"

int FindFile(const char *path, WIN32_FIND_DATAA *record)
{
    HANDLE search = FindFirstFileA(path, record);
    if (search == INVALID_HANDLE_VALUE)
        return 1;
    FindClose(search);
    return 0;
}
