// The old 16-bit main program: whether "corvex.exe" lies in a folder. Asked for the
// proposed folder and for the folder the user accepts.
#include "folder/paths/paths.h"

#include "base/text.h"

namespace {

// The longest folder asked about: a folder taken from an open command of 300 bytes.
constexpr int kOpenCommandSize = 300;

}  // namespace

bool Has16BitProgram(const char *folder)
{
    if (folder[0] == '\0')
        return false;
    char path[kOpenCommandSize + 16];
    if (!CopyText(path, sizeof path - 1, folder))
        return false;  // room stays for the separator AppendBackslash may add
    AppendBackslash(path);
    if (!AppendText(path, sizeof path, "corvex.exe"))
        return false;
    WIN32_FIND_DATAA found;
    return FindFile(path, &found) == 0;
}
