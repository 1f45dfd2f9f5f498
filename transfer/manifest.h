// The documentation files of the distribution medium that lie beside setup.cx: their
// table, the check of the medium (presence and time stamp, size estimate) and their copy
// into the install folder with progress.
#pragma once

#include <windows.h>

struct ManifestRecord {
    const char *name;  // file name on the medium; null ends the table
    char replacement;  // not 0: replaces the last character of the name for the target
};
extern const ManifestRecord DistributionManifest[];

extern WIN32_FIND_DATAA FindRecord;  // FindFile's record of the manifest and its callers
extern DWORD CopiedBytes;            // bytes copied so far, over all files; only grows
extern DWORD CopyMark;               // CopiedBytes at the last meter step

// The copy moves one block at a time through a movable buffer of this size.
constexpr UINT CopyBufferSize = 15360;

// Copy results; each is also the id of the text family that reports it.
constexpr unsigned COPY_DONE = 0;          // copied, or stopped early by CancelFlag
constexpr unsigned COPY_NO_SOURCE = 1017;  // the source cannot be opened or read, or no buffer
constexpr unsigned COPY_NO_TARGET = 1018;  // the target cannot be created
constexpr unsigned COPY_SHORT_WRITE = 1019;

// Check mode (copy 0): every file must lie in SetupDir with SetupFileTime; each one's
// (expanded) size is added to TotalKB, in bytes. Copy mode (copy 1): the same tests, then
// every file is copied to InstallPrefix, draining the queue before each one. False after
// a message (owner: `owner` for the tests, ProgressDialog for the copy), or on Cancel.
bool ProcessManifest(HWND owner, int copy);

// The expanded size recorded in an SZDD header at the start of the file, else `sizeFound`.
DWORD ExpandedSize(const char *path, DWORD sizeFound);

// Copies the medium's file `sourcePath` for record `index` to the install folder and
// reports a failure; false after a message.
bool CopyManifestFile(const char *sourcePath, int index);

// Copies source to target (replacing it) block by block, moving the meter every 10,240
// bytes copied over all files and stopping after the block in which CancelFlag was seen.
unsigned CopyWithProgress(const char *sourcePath, const char *targetPath);

// True for COPY_DONE; otherwise shows text 1018 or 1019 (owner ProgressDialog) with the
// path concerned and returns false.
bool ReportCopyResult(unsigned code, const char *sourcePath, const char *targetPath);

// Gives the open file CopyFileTime as its creation, last-access and last-write time;
// false when the system refuses.
bool StampCopyTime(HFILE file);
