// The proposed install folder. Owns DefaultFolder. All scans of registry and profile
// texts step by character, so a trail byte is never taken for a blank or a separator.
#include "setup/default_folder.h"

#include <windows.h>

#include "folder/paths/paths.h"
#include "base/names.h"
#include "base/text.h"
#include "base/values.h"

namespace {

constexpr int kProgramFilesValueSize = 200;
// A program-files folder longer than this leaves no room for "\Corvex" and "32" in a path.
constexpr int kLongestProgramFiles = 238;
// An existing installation's folder is taken only if the system and the folder dialog can
// use it whole.
constexpr int kLongestExistingFolder = MAX_PATH - 1;

// Reads a value whose type is not tested as text into `text` (`size` bytes). A value
// without a terminator of its own gets one, unless it fills the buffer: then it would
// not fit with its terminator and counts as too long, like one the system refuses.
bool QueryText(HKEY key, const char *name, char *text, DWORD size)
{
    DWORD length = size;
    if (RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE *>(text),
                         &length) != ERROR_SUCCESS || length > size)
        return false;
    if (length == 0 || text[length - 1] != '\0') {
        if (length == size)
            return false;
        text[length] = '\0';
    }
    return true;
}

// Copies HKLM "Software\Microsoft\Windows\CurrentVersion" "ProgramFilesDir" (read into 200
// bytes, its type not tested) into `destination` (`size` bytes). False, with the
// destination unchanged, when the value is missing, longer, or does not fit.
bool GetProgramFilesDir(char *destination, size_t size)
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, ProgramFilesKey, 0,
                      KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    char value[kProgramFilesValueSize];
    bool read = QueryText(key, ProgramFilesValue, value, sizeof value);
    RegCloseKey(key);
    if (!read || static_cast<size_t>(lstrlenA(value)) >= size)
        return false;
    CopyText(destination, size, value);
    return true;
}

// The existing installation's open command: HKCR "Corvex\shell\open\command", or, when
// that cannot be read, win.ini [extensions] ".zip"; empty when neither has one.
void GetExistingOpenCommand(char *command, int capacity)
{
    command[0] = '\0';
    HKEY key;
    bool read = false;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, OpenCommandKey, 0, KEY_QUERY_VALUE,
                      &key) == ERROR_SUCCESS) {
        read = QueryText(key, nullptr, command, static_cast<DWORD>(capacity));
        RegCloseKey(key);
    }
    if (!read)
        GetProfileStringA("extensions", ".zip", "", command, static_cast<DWORD>(capacity));
}

}  // namespace

void ComputeDefaultFolder()
{
    CopyText(DefaultFolder, sizeof DefaultFolder, FALLBACK_INSTALL_FOLDER);
    if (GetProgramFilesDir(DefaultFolder, sizeof DefaultFolder)) {
        // The separator is always added, also after a value that ends with one.
        if (lstrlenA(DefaultFolder) <= kLongestProgramFiles)
            AppendText(DefaultFolder, sizeof DefaultFolder, "\\" PRODUCT_FOLDER_NAME);
        else
            CopyText(DefaultFolder, sizeof DefaultFolder, FALLBACK_INSTALL_FOLDER);
    }
    if (Has16BitProgram(DefaultFolder))
        AppendText(DefaultFolder, sizeof DefaultFolder, "32");

    char command[OpenCommandSize];
    GetExistingOpenCommand(command, sizeof command);
    if (command[0] == '\0')
        return;
    char *blank = FindLastChar(command, ' ');
    if (blank != nullptr)
        *blank = '\0';  // the arguments after the program go
    char *separator = FindLastSeparator(command);
    if (separator == nullptr || !StartsWithCorvex(separator + 1))
        return;
    *separator = '\0';

    // The folder, without the double quote that may open a quoted program path. The
    // 16-bit test looks at that folder too: with the quote it could never find anything.
    const char *folder = command[0] == '"' ? command + 1 : command;
    if (lstrlenA(folder) <= kLongestExistingFolder && !Has16BitProgram(folder))
        CopyText(DefaultFolder, sizeof DefaultFolder, folder);
    ExpandLongPathInPlace(DefaultFolder, sizeof DefaultFolder);
}
