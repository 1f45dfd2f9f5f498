// The engine's run state and its inner operations, shared by the driver, the record
// walker, the entry pipeline and the Deflate decoder. Each value is defined in the .cpp
// of the part that owns it (noted beside it); the others read it.
#pragma once

#include "unzip/seam.h"
#include "unzip/unzip.h"

#include <stdint.h>

// Run state (driver.cpp).
constexpr unsigned SlideWindowSize = 32776;    // 32 KiB window and 8 bytes of slack
constexpr unsigned IoBufferSize = 28692;       // InputBuffer and OutputBuffer
constexpr unsigned IoChunk = 28672;            // the part of each that is used
constexpr unsigned ArchiveNameSize = 260;
constexpr unsigned MessageBufferSize = 1025;   // the formatter's limit: 1024 and the terminator

extern int Busy;
extern ExtractOptions *CurrentOptions;
extern int TestOnly;
extern char ArchiveName[ArchiveNameSize];
extern SeamFile ArchiveFile;
extern SeamFile OutputFile;
extern unsigned char *SlideWindow;
extern unsigned char *InputBuffer;
extern unsigned char *OutputBuffer;
extern uint32_t BytesRead;    // entry data read in chunks in this run
extern uint32_t LastReport;   // BytesRead at the last progress report
extern const char *CurrentPassword;
extern const char *const DefaultPassword;  // the build's setting; null when it is empty
extern char MessageBuffer[MessageBufferSize];

// Whether CRC errors are reported (reportCrcErrors exactly 1). Then damage of any kind
// ends the run: the caller wants every entry whole or a failure, never an entry lost
// without a word.
bool DamageReported();
// Formats `format` with its arguments into MessageBuffer and shows it (no caption,
// MB_OK | MB_ICONERROR, owner ownerWindow).
void ShowEngineError(const char *format, ...);
// Ends the run from any depth; ExtractArchive stores `code` and cleans up.
[[noreturn]] void AbortRun(int code);

// Decodes `size` bytes of `data` (from where it stands) as one deflated entry's data,
// outside any archive walk, with the window starting as `window` (32768 bytes; null for
// zeros) and the output written to `output` (NoFile: not written); *crc gets its CRC-32.
// Returns Inflate's result; InflateNotRun when Inflate gave none: refused while a run is
// going on, or ended by an abort (a failed read or write, its text shown). The one door
// to Inflate for the tests and the fuzz targets.
InflateResult InflateData(SeamFile data, uint32_t size, SeamFile output,
                          const unsigned char *window, uint32_t *crc);

// The archive as the engine reads it (readahead.cpp): ArchiveFile through a read-ahead
// buffer or the platform's views, the position kept by the engine.
// Starts reading ArchiveFile, which stands at `position`, with nothing held. Where
// `ownPositions` is set the positions are the file's own, so that views may be asked for.
void AttachArchive(long position, bool ownPositions);
// Bytes read, fewer only at the end of the file; -1 when the platform's seek or read failed.
long ArchiveRead(void *buffer, unsigned count);
// Reads `count` bytes as ArchiveRead does and returns where they are: in the read-ahead
// buffer or the view when it holds them all (there until the next read), else in `buffer`;
// null when fewer were read.
const unsigned char *ArchiveTake(unsigned char *buffer, unsigned count);
// Moves to `offset` from origin 0 (start), 1 (current), 2 (end); the new position or -1.
// Only a move from the end asks the platform.
long ArchiveSeek(long offset, int origin);

// Record walker (walker.cpp).
constexpr unsigned EntryNameSize = 264;
struct LocalHeaderFields {
    uint16_t versionNeeded;
    uint16_t flags;
    uint16_t method;
    uint16_t dosTime;
    uint16_t dosDate;
    uint32_t crc;
    uint32_t compressedSize;
    uint32_t uncompressedSize;
    uint16_t nameLength;
    uint16_t extraLength;
};
extern LocalHeaderFields LocalHeader;
extern char EntryName[EntryNameSize];

// The current entry's flags, read from LocalHeader: bit 0, the data are encrypted; bit 3,
// a data descriptor follows them.
constexpr uint16_t FlagEncrypted = 1u << 0;
constexpr uint16_t FlagDescriptor = 1u << 3;
inline bool EntryEncrypted()
{
    return (LocalHeader.flags & FlagEncrypted) != 0;
}
inline bool EntryHasDescriptor()
{
    return (LocalHeader.flags & FlagDescriptor) != 0;
}
// Clears the entry state, for a decoding outside any archive walk.
void ForgetEntry();

void WalkArchive();
const char *LastComponent(const char *text);
// The file name of EntryName: the part after its last separator.
const char *EntryFileName();
// The part of EntryName that comes from the archive: all of it until it is mapped, then
// what follows the output folder.
const char *EntryArchivePart();
// True when the part of an output path that comes from the archive, in the ANSI form
// under which it is created, would reach a device or a stream instead of a file: a colon
// anywhere in it, or a component named as a device (checked in every component; without
// keepFolders there is only the last).
bool ReachesDevice(const char *part);
void AnnounceEntry();
// Shows text 1030 with EntryName and aborts: the output file cannot be created.
[[noreturn]] void FailToCreate();
// Shows text 1037 with the archive's name and aborts: a read of the archive failed or
// ended short.
[[noreturn]] void FailToRead();
// Reads exactly `count` bytes of the archive, or fails to read.
void ReadArchive(void *buffer, unsigned count);

// Entry pipeline (pipeline.cpp).
extern uint32_t EntryCrc;
extern uint32_t EntryOutputSize;        // bytes the entry's decoding has handed on
extern uint32_t RemainingCompressed;
extern unsigned InputCount;             // unread bytes of the chunk read last
extern const unsigned char *InputPos;   // the next of them (InputBuffer or the read-ahead's)
extern char OutputPath[EntryNameSize];

// The current entry is decoded by DecodeEntryData, then judged by JudgeEntry.
// Creates the output file (unless testing), decodes the entry's data into it, stamps and
// closes it; Inflate's result (InflateNotRun for stored data).
InflateResult DecodeEntryData();
// Tells the hook of the decoded entry and judges its CRC against LocalHeader's and the
// decoder's result, as the options ask.
void JudgeEntry(InflateResult inflateResult);
// Runs Inflate over the current entry's data with the output only counted and taken into
// the CRC: nothing is created, announced or judged. For an entry that is skipped but
// whose data end only where their stream does.
InflateResult PassOverDeflated();
unsigned FillInput();
void FlushOutput();
void FlushWindow(unsigned count);
void ReportProgress(int forced, uint32_t bytes);
int DrainMessageQueue();

// The next byte of the entry's data, decrypted, into `slot`: returns 8, or 0 at the end
// of the data (the slot is then left as it was).
inline int NextByte(uint16_t *slot)
{
    if (InputCount == 0 && FillInput() == 0)
        return 0;
    InputCount--;
    *slot = *InputPos++;
    return 8;
}

// CRC-32 (crc32.cpp): the running register (0xFFFFFFFF at the start, complemented at the
// end) over `count` more bytes, the same by either routine.
uint32_t UpdateCrc(uint32_t crc, const unsigned char *data, unsigned count);
// The standard byte-indexed table of the CRC-32.
const uint32_t *CrcByteTable();
enum CrcPath { CrcPathIntegers, CrcPathCarryless };
// Makes UpdateCrc use the integer routine, or the carry-less one where the processor and
// the system allow it (the choice of the first use); returns the routine now in force.
CrcPath UseCrcPath(CrcPath path);

// Traditional decryption (crypt.cpp).
void InitKeys(const char *password);
void UpdateKeys(unsigned char plain);
unsigned char DecryptByte();
void DecryptBuffer(unsigned char *data, unsigned count);
int CheckEncryptionHeader();

// Deflate decoder (inflate.cpp).
extern uint16_t ByteSlot;  // the cell NextByte fills for the decoder; never reset
// Decodes the entry's data (InflateResult, unzip.h).
InflateResult Inflate();
// After Inflate has decoded a stream to its end: the whole bytes the decoder took from
// the input beyond the stream's last one (they are the data that follow the stream).
unsigned InflateUnusedBytes();
// Releases the tables of a block that an abort left behind.
void ReleaseBlockTables();
