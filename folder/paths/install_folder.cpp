// Owner of the accepted install folder and the size estimate, and the join of a file name
// to the folder.
#include "folder/paths/install_folder.h"

#include "base/text.h"

char InstallDir[MAX_PATH];
char InstallPrefix[MAX_PATH];
DWORD TotalKB;

int InstallFilePath(char *path, size_t size, const char *name)
{
    return FormatText(path, size, "%s%s", InstallPrefix, name);
}
