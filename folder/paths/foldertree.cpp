// Creating a folder together with its missing parents. The path is cut at a separator
// while a parent is made and the separator is put back (as a backslash) afterwards; the
// cut never goes below the floor, so a drive ("X:") or a UNC server and share is never
// taken for a folder to create.
#include "folder/paths/paths.h"

int CreateFolderChain(char *path, char *floor)
{
    if (CreateDirectoryA(path, nullptr))
        return 0;
    char *separator = FindLastSeparator(path);
    if (separator == nullptr || separator < floor)
        return -1;
    // A separator at the floor itself is still cut at: "C:" then fails harmlessly.
    *separator = '\0';
    int parent = CreateFolderChain(path, floor);
    *separator = '\\';
    if (parent == -1)
        return -1;
    return CreateDirectoryA(path, nullptr) ? 0 : -1;
}

int CreateFolderTree(char *path)
{
    char *floor = path;
    if (path[0] == '\\' && path[1] == '\\') {
        char *serverEnd = FindCharOrEnd(path + 2, '\\');
        if (*serverEnd == '\0')
            return CreateDirectoryA(path, nullptr) ? 0 : -1;  // only a server name
        floor = FindNextSeparator(serverEnd + 1);  // after the share name, or its end
    } else if (IsAsciiLetter(static_cast<unsigned char>(path[0])) && path[1] == ':') {
        floor = path + 2;
    }
    if (*floor == '\0')
        return CreateDirectoryA(path, nullptr) ? 0 : -1;
    return CreateFolderChain(path, floor);
}
