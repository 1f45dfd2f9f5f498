// Owner of the accepted install folder and the size estimate, and the join of a file name
// to a folder.
#include "folder/paths/install_folder.h"

#include "base/text.h"

char InstallDir[MAX_PATH];
char InstallPrefix[MAX_PATH];
DWORD TotalKB;

bool JoinPath(char *path, size_t size, const char *prefix, const char *name)
{
    return FormatText(path, size, "%s%s", prefix, name) && lstrlenA(path) < MAX_PATH;
}

bool InstallFilePath(char *path, size_t size, const char *name)
{
    return JoinPath(path, size, InstallPrefix, name);
}
