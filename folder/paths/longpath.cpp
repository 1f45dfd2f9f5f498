// The long-name form of a path: each existing component as the file system names it,
// found with find-first on the prefix the caller wrote. Owns no state.
#include "folder/paths/paths.h"

#include "base/text.h"

int PathRootLength(char *path)
{
    if (IsAsciiLetter(static_cast<unsigned char>(path[0])) && path[1] == ':')
        return IsPathSeparator(static_cast<unsigned char>(path[2])) ? 3 : 2;
    if (IsPathSeparator(static_cast<unsigned char>(path[0])) && path[1] == path[0]) {
        char *serverEnd = FindNextSeparator(path + 2);
        if (*serverEnd != '\0') {
            char *shareEnd = FindNextSeparator(serverEnd + 1);
            if (*shareEnd != '\0')
                return static_cast<int>(shareEnd + 1 - path);
        }
        return lstrlenA(path);
    }
    return 0;
}

namespace {

// True for the components "." and "..", which name no entry of their own: they are kept
// as written (some systems report the directory's own name for them).
bool IsDotComponent(const char *component, const char *end)
{
    int length = static_cast<int>(end - component);
    return (length == 1 && component[0] == '.') ||
           (length == 2 && component[0] == '.' && component[1] == '.');
}

// The long name of the entry `pattern` names, or false when there is none.
bool FindName(const char *pattern, WIN32_FIND_DATAA *found)
{
    return FindFile(pattern, found) == 0;
}

}  // namespace

int ExpandLongPath(const char *path, char *output, int capacity)
{
    if (capacity <= 0)
        return 0;
    for (int i = 0; i < capacity; i++)
        output[i] = '\0';

    // Callers pass paths of at most 259 characters; anything longer is refused whole, so
    // that every prefix below fits a MAX_PATH buffer.
    char input[MAX_PATH];
    if (!CopyText(input, sizeof input, path))
        return 0;

    int length = PathRootLength(input);
    if (length > capacity)
        return 0;
    for (int i = 0; i < length; i++)
        output[i] = input[i];
    output[length] = '\0';

    WIN32_FIND_DATAA found;
    char *component = input + length;
    for (char *separator = FindNextSeparator(component); *separator != '\0';
         separator = FindNextSeparator(component)) {
        // The prefix is the input up to this separator, as the caller wrote it.
        char saved = *separator;
        *separator = '\0';
        bool exists = FindName(input, &found);
        *separator = saved;
        if (!exists)
            return 0;
        const char *name = found.cFileName;
        int nameLength = lstrlenA(name);
        if (IsDotComponent(component, separator)) {
            name = component;
            nameLength = static_cast<int>(separator - component);
        }
        if (length + nameLength > capacity)
            return 0;
        // Room for the backslash after a name that just fits: capacity + 2 bytes.
        for (int i = 0; i < nameLength; i++)
            output[length++] = name[i];
        output[length++] = '\\';
        output[length] = '\0';
        component = separator + 1;
    }

    const char *last = component;
    if (*FindCharOrEnd(component, '*') == '\0' && *FindCharOrEnd(component, '?') == '\0') {
        if (!FindName(input, &found))
            return 0;
        // "X:\dir\." ends with the directory's backslash; ".." stays as written.
        char *end = component + lstrlenA(component);
        if (IsDotComponent(component, end))
            last = end - component == 1 ? "" : component;
        else
            last = lstrcmpA(found.cFileName, ".") == 0 ? "" : found.cFileName;
    }
    int lastLength = lstrlenA(last);
    if (length + lastLength > capacity)
        return 0;
    for (int i = 0; i < lastLength; i++)
        output[length++] = last[i];
    output[length] = '\0';
    return length;
}

char *ExpandLongPathInPlace(char *path, int size)
{
    // A component that just fits the 261 characters may still add its backslash; the
    // terminator follows it.
    char scratch[264];
    if (ExpandLongPath(path, scratch, 261) > 0 && size > 0 &&
        lstrlenA(scratch) < size)
        CopyText(path, static_cast<size_t>(size), scratch);
    return path;
}
