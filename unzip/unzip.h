// The extraction engine's entry: the options record a caller fills, the result codes, and
// ExtractArchive.
#pragma once

#include <stdint.h>

constexpr int EXTRACT_FAILED = 2;      // the run met an error; its message was shown
constexpr int EXTRACT_CANCELLED = 99;  // the user cancelled; nothing was shown

// One name of the list of entries to extract: the link, then the name's characters and
// a zero byte (allocated to fit the name).
struct NameListNode {
    NameListNode *next;
    char name[1];
};

// Cleared to zero by the caller, filled, and passed for the duration of the call. The
// engine writes only resultCode, and only when a run is aborted.
struct ExtractOptions {
    uint16_t reportCrcErrors;  // exactly 1: a CRC mismatch ends the run (text 1033)
    const char *archivePath;
    const char *outputFolder;  // null: test only; empty text: the current folder
    NameListNode *nameList;    // null: every entry
    int32_t keepFolders;       // non-zero: stored relative paths below outputFolder
    uint32_t startOffset;      // byte position of the first record
    void *ownerWindow;         // owner of the message boxes, receiver of the progress
    int32_t resultCode;        // EXTRACT_FAILED or EXTRACT_CANCELLED after an abort
    int32_t skipEmpty;         // non-zero: entries of uncompressed size 0 are skipped
    int32_t hasPassword;       // non-zero: `password` replaces the current password
    const char *password;
};

// 0: refused, a run is in progress (the record is not touched). 1: the run took place;
// it completed when resultCode is still 0.
int ExtractArchive(ExtractOptions *options);

// What the Deflate decoder ends an entry with.
enum InflateResult {
    InflateNotRun = -1,    // not a result: the entry was not deflated, or was cut off
    InflateDone = 0,       // decoded to the end of the stream, every byte handed on
    InflateBadData = 1,    // an invalid code or length, an incomplete code, a cut stream
    InflateBadBlock = 2,   // a block of the reserved type 3 or an oversubscribed code
    InflateNoMemory = 3,   // a decoding table could not be allocated
};

// Told of every decoded entry after its CRC is known and before it is judged: the name
// as the engine holds it, the method, the computed and the recorded CRC-32, and the
// result of Inflate (InflateNotRun for a stored entry). Null in the setup; cxunzip -v
// sets it.
extern void (*EntryDecodedHook)(const char *name, unsigned method, uint32_t crc,
                                uint32_t recordedCrc, InflateResult inflateResult);
