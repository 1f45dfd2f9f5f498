// Whether two paths name the same folder or file on disk. Spellings cannot tell: a
// folder typed with '/', another letter case, a trailing "." or a short name is still
// the same folder, so the system's identity of the two is compared instead; where the
// system cannot open them for that, their full long names are.
#include "folder/paths/paths.h"

#include <string.h>

#include "base/text.h"

HANDLE(WINAPI *IdentityOpen)(LPCSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE) =
    CreateFileA;

namespace {

enum class Kind { Folder, File };

bool Identify(const char *path, DWORD flags, BY_HANDLE_FILE_INFORMATION *info)
{
    // No access is asked for: reading the identity needs none, and a file in use by
    // others can still be opened this way.
    HANDLE handle = IdentityOpen(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    BOOL read = GetFileInformationByHandle(handle, info);
    CloseHandle(handle);
    return read != FALSE;
}

// The full path of an existing entry with every component's long name, upper-cased by
// the ANSI code page (a double-byte character is never split), into `name` (264 bytes).
// False when the path cannot be made full, holds a wildcard, or names nothing; a file
// is not taken for a folder's name and a folder not for a file's.
bool LongFullName(const char *path, Kind kind, char (&name)[264])
{
    char full[MAX_PATH];
    char *filePart;
    DWORD length = GetFullPathNameA(path, sizeof full, full, &filePart);
    if (length == 0 || length >= sizeof full)
        return false;
    for (char *p = full; *p != '\0'; p = CharNextA(p))
        if (*p == '/')
            *p = '\\';
    if (*FindCharOrEnd(full, '*') != '\0' || *FindCharOrEnd(full, '?') != '\0')
        return false;
    int root = PathRootLength(full);
    if (root == 0)
        return false;
    for (char *last = LastCharacter(full); lstrlenA(full) > root && *last == '\\';
         last = LastCharacter(full))
        *last = '\0';

    if (lstrlenA(full) == root) {  // a drive's or a share's root folder
        DWORD attributes = GetFileAttributesA(full);
        if (kind == Kind::File || attributes == INVALID_FILE_ATTRIBUTES)
            return false;
        CopyText(name, sizeof name, full);
    } else {
        WIN32_FIND_DATAA found;
        if (ExpandLongPath(full, name, 261) == 0 || FindFile(full, &found) != 0)
            return false;
        bool folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (kind == Kind::File && folder)
            return false;
    }
    CharUpperBuffA(name, static_cast<DWORD>(lstrlenA(name)));
    return true;
}

bool SameByName(const char *first, const char *second, Kind kind)
{
    char a[264], b[264];
    return LongFullName(first, kind, a) && LongFullName(second, kind, b) && strcmp(a, b) == 0;
}

bool SameObject(const char *first, const char *second, Kind kind)
{
    // Folders open only with backup semantics.
    DWORD flags = kind == Kind::Folder ? FILE_FLAG_BACKUP_SEMANTICS : 0;
    BY_HANDLE_FILE_INFORMATION a, b;
    if (!Identify(first, flags, &a) || !Identify(second, flags, &b))
        return SameByName(first, second, kind);
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
           a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}

}  // namespace

bool SameFolder(const char *first, const char *second)
{
    return SameObject(first, second, Kind::Folder);
}

bool SameFile(const char *first, const char *second)
{
    return SameObject(first, second, Kind::File);
}
