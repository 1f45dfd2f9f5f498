// Character-wise scans over ANSI paths: they step by whole characters (CharNextA), so the
// trail byte of a double-byte character is never looked at on its own.
#include "folder/paths/paths.h"

#include <windows.h>

namespace {

// The C library's classification table would also keep a byte it marks as a lead byte
// from matching. The program never chooses a locale, so the library answers in its "C"
// locale, whose table marks no byte as a lead byte under any code page: every byte at a
// character's start is compared.
bool Matches(const char *p, int c)
{
    return static_cast<unsigned char>(*p) == static_cast<unsigned char>(c);
}

bool IsSeparatorAt(const char *p)
{
    return Matches(p, '\\') || Matches(p, '/');
}

}  // namespace

bool IsAsciiLetter(int c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsPathSeparator(int c)
{
    return c == '\\' || c == '/';
}

char *FindNextSeparator(char *p)
{
    while (*p != '\0' && !IsSeparatorAt(p))
        p = CharNextA(p);
    return p;
}

char *FindCharOrEnd(char *p, int c)
{
    while (*p != '\0' && !Matches(p, c))
        p = CharNextA(p);
    return p;
}

char *FindLastSeparator(char *path)
{
    char *last = nullptr;
    for (char *p = path; *p != '\0'; p = CharNextA(p))
        if (IsSeparatorAt(p))
            last = p;
    return last;
}

char *FindLastChar(char *path, int c)
{
    char *last = nullptr;
    for (char *p = path; *p != '\0'; p = CharNextA(p))
        if (Matches(p, c))
            last = p;
    return last;
}

char *LastCharacter(char *path)
{
    char *last = path;
    for (char *p = path; *p != '\0'; p = CharNextA(p))
        last = p;
    return last;
}

void AppendBackslash(char *path)
{
    char *last = LastCharacter(path);
    if (*last != '\0' && IsSeparatorAt(last))
        return;
    char *end = last + lstrlenA(last);
    end[0] = '\\';
    end[1] = '\0';
}
