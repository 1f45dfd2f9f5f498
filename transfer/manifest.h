// The documentation files of the distribution medium that lie beside setup.cx: their
// table, the check of the medium (presence and time stamp, size estimate) and their copy
// into the install folder with progress.
#pragma once

#include <windows.h>

#include "base/textids.h"

extern DWORD CopiedBytes;  // bytes copied so far, over all files; only grows
extern DWORD CopyMark;     // CopiedBytes at the last meter step

// The copy moves one block at a time through a movable buffer of this size.
constexpr UINT CopyBufferSize = 15360;

// Copy results; each but the first is also the id of the text family that reports it.
// COPY_DONE: copied, or stopped early by CancelFlag. COPY_NO_SOURCE: the source cannot be
// opened or read, or there is no buffer. COPY_NO_TARGET: the target cannot be created.
constexpr unsigned COPY_DONE = 0;
constexpr unsigned COPY_NO_SOURCE = TEXT_CANNOT_OPEN;
constexpr unsigned COPY_NO_TARGET = TEXT_CANNOT_OPEN_FOR_WRITE;
constexpr unsigned COPY_SHORT_WRITE = TEXT_WRITE_ERROR;

// Check mode (copy 0): every file must lie in SetupDir with SetupFileTime; each one's
// (expanded) size is added to TotalKB, in bytes. Copy mode (copy 1): the same tests, then
// every file is copied to InstallPrefix, draining the queue before each one. False after
// a message (owner: `owner` for the tests, ProgressDialog for the copy), or on Cancel.
bool ProcessManifest(HWND owner, int copy);

// The expanded size recorded in an SZDD header at the start of the file, else `sizeFound`.
DWORD ExpandedSize(const char *path, DWORD sizeFound);

// Copies source to target (replacing it) block by block, moving the meter every 10,240
// bytes copied over all files and stopping after the block in which CancelFlag was seen.
unsigned CopyWithProgress(const char *sourcePath, const char *targetPath);

// True for COPY_DONE; otherwise shows the text of the failure (owner ProgressDialog) with
// the path concerned and returns false. A source that cannot be read is named with the
// text of a target that cannot be written.
bool ReportCopyResult(unsigned code, const char *sourcePath, const char *targetPath);
