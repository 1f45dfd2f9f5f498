// The engine's one door to the rest of the program and the platform: texts by id, the
// message box, the progress messages, the queue drain, files, the DOS-time stamp, code
// pages and memory. seam_win32.cpp and seam_posix.cpp implement it.
#pragma once

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>

typedef int SeamFile;
constexpr SeamFile NoFile = -1;  // the platform's invalid file value

// The assembled text of catalogue entry `id` (ANSI code page).
const char *SeamText(unsigned id);
// Formats into `dst` of `size` bytes (wvsprintf rules); the result is cut to fit.
void SeamFormatV(char *dst, size_t size, const char *format, va_list args);
// Shows `text` owned by `owner`, no caption, MB_OK | MB_ICONERROR.
void SeamShowError(void *owner, const char *text);
// Writes `text` to the standard error stream as the C library's text-mode stream does (a
// line feed as a line break of the system); nothing when the process has none.
void SeamWriteError(const char *text);
// PDM_SETNAME with the name; the reply is not used.
void SeamSendName(void *owner, const char *name);
// PDM_PROGRESS with wParam `steps`; returns the reply.
intptr_t SeamSendProgress(void *owner, unsigned steps);
// Handles every waiting message of the thread; returns CancelFlag.
int SeamDrainQueue();

// Opens for reading, denying others write access.
SeamFile SeamOpenArchive(const char *path);
// Creates (or truncates) for writing, normal attributes.
SeamFile SeamCreateFile(const char *path);
// Bytes read or written, or -1.
long SeamRead(SeamFile file, void *buffer, unsigned count);
long SeamWrite(SeamFile file, const void *buffer, unsigned count);
// Moves to `offset` from origin 0 (start), 1 (current), 2 (end); the new position or -1.
long SeamSeek(SeamFile file, long offset, int origin);
// Where the platform maps files, the archive is read through views of it: read-only
// windows of SeamViewSize bytes, each from a multiple of that size, which the engine uses
// in place of reads. The view of `file` from `position` sets `*bytes` and `*count`: fewer
// than SeamViewSize bytes only at the file's end, none past it. A view stays until the
// next one is asked for or the file is closed. 1 with the view; 0 where the file is not
// mapped (the engine reads it instead); -1 once the file has been cut short under a view,
// whose lost bytes read as zeros from then on: a failed read.
constexpr unsigned SeamViewSize = 1u << 21;
int SeamViewArchive(SeamFile file, long position, const unsigned char **bytes, unsigned *count);
void SeamClose(SeamFile file);
void SeamDelete(const char *path);
// Stamps the file's last-write time with an MS-DOS date and time taken as local time
// (fields that name a time, see TakesDosTime in pipeline.cpp); 0 when the system
// refuses any step of it.
int SeamStampDosTime(SeamFile file, uint16_t dosDate, uint16_t dosTime);

// In-place OEM to ANSI and ANSI to OEM conversions.
void SeamOemToAnsi(char *text);
void SeamAnsiToOem(char *text);
// Whole-text equality ignoring case by the user's locale (lstrcmpiA).
int SeamEqualNoCase(const char *a, const char *b);
// True when `byte` begins a double-byte character: of the OEM code page, in which the
// archive's names are written, or with `ansi` set of the ANSI code page (the output
// folder). Always false for a single-byte code page.
int SeamIsLeadByte(unsigned char byte, int ansi);

// The Unicode code point of a one-byte character of the ANSI code page (0 for a byte
// that begins a double-byte character).
unsigned SeamAnsiCodePoint(unsigned char byte);
// Whether the system saves the SSE registers across task switches, so that code using
// them may run (Windows 95 and NT 4 do not); asked once, before any such code runs.
int SeamSavesVectorRegisters();

// The heap of the run's buffers and the decoder's tables; null when exhausted. The same
// in both builds (seam_memory.cpp).
void *SeamAlloc(size_t size);
void SeamFree(void *block);

// When set, receives each text the engine would show in a box instead of the box.
extern void (*EngineMessageSink)(const char *text);
// For the tests: when above 0, counts SeamAlloc's calls down; the one that brings it to 0
// fails.
extern int SeamFailAllocationAt;
