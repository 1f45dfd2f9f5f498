// Path scans and path operations shared by the setup. Paths are ANSI code-page text;
// scans step by character (CharNextA), so the trail byte of a double-byte character is
// never taken for a separator or a wanted byte.
#pragma once

#include <windows.h>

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

// Length of the root part of `path`: "X:\", "X:", "\\server\share\" or, for a UNC path
// without a separator after the share name, the whole path; 0 for a path without a root.
int PathRootLength(char *path);

// Writes the long-name form of `path` (every existing component as the file system names
// it; a wildcard last component unchanged) into `output`, whose first `capacity` bytes are
// cleared. The result has at most `capacity` characters, but a directory component that
// just fits is followed by its backslash: `output` must hold capacity + 2 bytes. Returns
// the result's length, or 0 when a component is not found, the result does not fit, or
// `path` is not a path of at most 259 characters.
int ExpandLongPath(const char *path, char *output, int capacity);

// Replaces `path` (a buffer of `size` bytes) by its long-name form when ExpandLongPath
// succeeds and the result fits; otherwise leaves it unchanged. Returns `path`.
char *ExpandLongPathInPlace(char *path, int size);

// Creates the folder `path` and every missing parent, never cutting into a drive ("X:")
// or a UNC server and share. `path` is cut and restored while this runs. 0 when the
// folder was created, -1 when not (an existing folder also gives -1).
int CreateFolderTree(char *path);
// Creates `path`, creating its parents first where needed, but never cuts it before
// `floor`. 0 when created, -1 when not.
int CreateFolderChain(char *path, char *floor);

// The find-first existence test: 0 if `path` names an existing file or folder (its entry
// is then in `record`), else 1.
int FindFile(const char *path, WIN32_FIND_DATAA *record);

// True when `path` is null or empty, or names a file that opens for reading and writing
// with exclusive sharing right now. A missing file gives false.
bool CanOpenExclusive(const char *path);

// Reads the file version of `path` (most and least significant 32-bit words; both 0 on
// failure). The version functions come from the system folder's version.dll. 1 or 0.
int GetFileVersionNumbers(const char *path, DWORD *mostSignificant, DWORD *leastSignificant);

// Polls, without pausing and keeping the thread's queue moving, until both paths open
// for reading and writing with exclusive sharing (1; an empty or null path always does)
// or `milliseconds` have passed (0). The tick count may wrap around during the wait.
int WaitForFilesUnlocked(DWORD milliseconds, const char *first, const char *second);
// The same wait for the one file `path`; false at once for an empty path.
bool WaitForExclusiveOpen(const char *path, DWORD timeout);
// True while fewer than `timeout` milliseconds lie between tick counts `start` and `now`,
// across a wrap of the 32-bit tick count too.
bool WithinTimeout(DWORD start, DWORD now, DWORD timeout);

// The open command of an existing installation (from the registry or win.ini) is read into
// this many bytes; a folder taken from it is no longer.
constexpr int OpenCommandSize = 300;

// True when a file (or any entry) OLD_PROGRAM_NAME lies in `folder`; false for an empty text.
bool Has16BitProgram(const char *folder);

// True when both paths name one existing folder on disk, or one existing file, however
// they are spelt (letter case, '/' for '\', "." components, short names): the volume
// and the file index of both agree. Where the system cannot open them for that (the
// Windows 95 family refuses the sharing mode and cannot open a folder at all), both are
// compared by name instead: made full, each component's long name, without regard to
// case. False when either does not exist.
bool SameFolder(const char *first, const char *second);
bool SameFile(const char *first, const char *second);
// The open of the identity test by handle: CreateFileA. Tests replace it to refuse as
// the Windows 95 family does; nothing else writes it.
extern HANDLE(WINAPI *IdentityOpen)(LPCSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD,
                                    HANDLE);
