// Path scans and path operations shared by the setup. Paths are ANSI code-page text;
// scans step by character (CharNextA), so the trail byte of a double-byte character is
// never taken for a separator or a wanted byte.
#pragma once

// First position at or after `p` holding '\', '/' or the terminator.
char *FindNextSeparator(char *p);
// First position at or after `p` holding byte `c` (0..255), or the terminator.
char *FindCharOrEnd(char *p, int c);
// Last '\' or '/' of `path`, or null.
char *FindLastSeparator(char *path);
// Last occurrence of byte `c` in `path`, or null.
char *FindLastChar(char *path, int c);
// First byte of the last character of `path`; `path` itself when it is empty.
char *LastCharacter(char *path);

bool IsAsciiLetter(int c);
bool IsPathSeparator(int c);

// Appends '\' unless the path's last character is a separator; the caller has room for it.
void AppendBackslash(char *path);
