// Whether two paths name the same folder or file on disk. Spellings cannot tell: a
// folder typed with '/', another letter case, a trailing "." or a short name is still
// the same folder, so the system's identity of the two is compared instead.
#include "folder/paths/paths.h"

namespace {

bool Identify(const char *path, DWORD flags, BY_HANDLE_FILE_INFORMATION *info)
{
    // No access is asked for: reading the identity needs none, and a file in use by
    // others can still be opened this way.
    HANDLE handle = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    BOOL read = GetFileInformationByHandle(handle, info);
    CloseHandle(handle);
    return read != FALSE;
}

bool SameObject(const char *first, const char *second, DWORD flags)
{
    BY_HANDLE_FILE_INFORMATION a, b;
    return Identify(first, flags, &a) && Identify(second, flags, &b) &&
           a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
           a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}

}  // namespace

bool SameFolder(const char *first, const char *second)
{
    // Folders open only with backup semantics.
    return SameObject(first, second, FILE_FLAG_BACKUP_SEMANTICS);
}

bool SameFile(const char *first, const char *second)
{
    return SameObject(first, second, 0);
}
