// The old 16-bit main program: whether OLD_PROGRAM_NAME lies in a folder. Asked for the
// proposed folder and for the folder the user accepts.
#include "folder/paths/paths.h"

#include "base/names.h"
#include "base/text.h"

bool Has16BitProgram(const char *folder)
{
    if (folder[0] == '\0')
        return false;
    char path[OpenCommandSize + 16];  // a folder taken from an open command, and the name
    if (!CopyText(path, sizeof path - 1, folder))
        return false;  // room stays for the separator AppendBackslash may add
    AppendBackslash(path);
    if (!AppendText(path, sizeof path, OLD_PROGRAM_NAME))
        return false;
    WIN32_FIND_DATAA found;
    return FindFile(path, &found) == 0;
}
