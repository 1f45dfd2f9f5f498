// The ZIP record walker: reads the archive strictly front to back from startOffset,
// handles local entries (skip rules, name list, output path, password check), passes
// over central directory headers, stops at the end record and scans over garbage.
// Owns the entry state: LocalHeader, the two flags and EntryName.
#include "unzip/engine.h"

#include <string.h>

#include "setup/base/textids.h"

namespace {

constexpr uint32_t LocalHeaderSignature = 0x04034b50;
constexpr uint32_t CentralHeaderSignature = 0x02014b50;
constexpr uint32_t EndRecordSignature = 0x06054b50;

// Flags of the last local header read in the process (Resynchronise looks at bit 3).
uint16_t LastLocalFlags;
// The last byte of the whole stored name (-1 for an empty name), and whether the name
// was longer than EntryName holds and was cut to its first 263 bytes.
int NameLastByte;
int NameCut;

uint16_t Get16(const unsigned char *p)
{
    return uint16_t(p[0] | (p[1] << 8));
}

uint32_t Get32(const unsigned char *p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) |
           (uint32_t(p[3]) << 24);
}

bool IsSeparator(int c)
{
    return c == '\\' || c == '/';
}

int IsSignature(uint32_t v)
{
    return v == LocalHeaderSignature || v == CentralHeaderSignature || v == EndRecordSignature;
}

// Moves by `delta` bytes from the current position; 0 when that would go before the
// start of the file.
int MoveBy(long delta)
{
    long position = SeamSeek(ArchiveFile, 0, 1);
    if (position < 0 || position + delta < 0)
        return 0;
    return SeamSeek(ArchiveFile, position + delta, 0) >= 0;
}

// Moves forward over `count` bytes unread. A target past what a 32-bit seek reaches
// goes to the end of the file, so that the next read reports the short archive.
void MoveForward(uint32_t count)
{
    long position = SeamSeek(ArchiveFile, 0, 1);
    int64_t target = int64_t(position) + count;
    if (position < 0 || target > 0x7fffffff)
        SeamSeek(ArchiveFile, 0, 2);
    else
        SeamSeek(ArchiveFile, long(target), 0);
}

uint32_t ReadSignature()
{
    unsigned char bytes[4];
    ReadArchive(bytes, 4);
    return Get32(bytes);
}

// Reads a stored name of `length` bytes into EntryName. What does not fit is read
// (through InputBuffer, unused between entries) and dropped.
void ReadName(unsigned length)
{
    unsigned kept = length < EntryNameSize - 1 ? length : EntryNameSize - 1;
    ReadArchive(EntryName, kept);
    EntryName[kept] = '\0';
    NameCut = length > kept;
    NameLastByte = kept ? static_cast<unsigned char>(EntryName[kept - 1]) : -1;
    for (unsigned left = length - kept; left > 0;) {
        unsigned piece = left < IoChunk ? left : IoChunk;
        ReadArchive(InputBuffer, piece);
        NameLastByte = InputBuffer[piece - 1];
        left -= piece;
    }
}

// True when the stored name, taken as a relative path, would lead out of the folder:
// a colon, a ".." component, or a separator left at the front once one is dropped.
bool LeavesFolder(const char *name)
{
    if (strchr(name, ':'))
        return true;
    const char *p = IsSeparator(name[0]) ? name + 1 : name;
    if (IsSeparator(p[0]))
        return true;
    while (*p) {
        const char *end = p;
        while (*end && !IsSeparator(*end))
            end++;
        if (end - p == 2 && p[0] == '.' && p[1] == '.')
            return true;
        p = *end ? end + 1 : end;
    }
    return false;
}

void FailToCreate()
{
    ShowEngineError(SeamText(TEXT_CANNOT_CREATE_OUTPUT), EntryName);
    AbortRun(EXTRACT_FAILED);
}

bool MatchNameList()
{
    const NameListNode *node = CurrentOptions->nameList;
    if (!node)
        return true;
    for (char *p = EntryName; *p; p++)
        if (*p == '\\')
            *p = '/';
    for (; node; node = node->next)
        if (SeamEqualNoCase(node->name, EntryName))
            return true;
    return false;
}

// Replaces EntryName with the output path. False only for a stored path that would
// leave the output folder. A cut name, or a path that does not fit EntryName, cannot be
// created as the archive names it: that ends the run with text 1030.
bool MapOutputPath()
{
    const ExtractOptions *options = CurrentOptions;
    if (options->keepFolders && LeavesFolder(EntryName))
        return false;
    if (NameCut)
        FailToCreate();

    char work[EntryNameSize];
    int fits = 1;
    fits &= CopyTextBounded(work, sizeof work, options->outputFolder);
    size_t length = strlen(work);
    if (length > 0 && !IsSeparator(work[length - 1]))
        fits &= CopyTextBounded(work + length, sizeof work - length, "\\");
    length = strlen(work);
    const char *part;
    if (options->keepFolders)
        part = IsSeparator(EntryName[0]) ? EntryName + 1 : EntryName;
    else
        part = LastComponent(EntryName);
    fits &= CopyTextBounded(work + length, sizeof work - length, part);
    if (!fits)
        FailToCreate();

    memcpy(EntryName, work, sizeof work);
    for (char *p = EntryName; *p; p++)
        if (*p == '/')
            *p = '\\';
    return true;
}

void ReadLocalEntry()
{
    unsigned char h[26];
    ReadArchive(h, sizeof h);
    LocalHeader.versionNeeded = Get16(h + 0);
    LocalHeader.flags = Get16(h + 2);
    LocalHeader.method = Get16(h + 4);
    LocalHeader.dosTime = Get16(h + 6);
    LocalHeader.dosDate = Get16(h + 8);
    LocalHeader.crc = Get32(h + 10);
    LocalHeader.compressedSize = Get32(h + 14);
    LocalHeader.uncompressedSize = Get32(h + 18);
    LocalHeader.nameLength = Get16(h + 22);
    LocalHeader.extraLength = Get16(h + 24);

    LastLocalFlags = LocalHeader.flags;
    Encrypted = LocalHeader.flags & 1;
    Descriptor = (LocalHeader.flags >> 3) & 1;

    ReadName(LocalHeader.nameLength);
    MoveForward(LocalHeader.extraLength);

    // An empty name names no file: it is passed over like a folder entry.
    bool skip = NameLastByte < 0 || IsSeparator(NameLastByte) ||
                (LocalHeader.uncompressedSize == 0 && CurrentOptions->skipEmpty) ||
                (!TestOnly && !MatchNameList()) || (!TestOnly && !MapOutputPath());
    if (skip) {
        MoveForward(LocalHeader.compressedSize);
    } else {
        RemainingCompressed = LocalHeader.compressedSize;
        if (Encrypted && !CheckEncryptionHeader()) {
            ShowEngineError(CurrentPassword ? "INCORRECT PASSWORD" : "NO PASSWORD");
            AbortRun(EXTRACT_FAILED);
        }
        DecodeEntry();
    }
    if (Descriptor)
        MoveForward(16);
}

// Called just after 4 unrecognised bytes: scans forward one byte at a time for the next
// known signature and leaves the file on it. Each pass starts one byte later, so the
// scan ends at the end of the file at the latest.
bool Resynchronise()
{
    if ((LastLocalFlags & 8) && !MoveBy(-17))
        return false;
    for (;;) {
        unsigned char bytes[4];
        if (!MoveBy(-3) || SeamRead(ArchiveFile, bytes, 4) != 4)
            return false;
        if (IsSignature(Get32(bytes)))
            return MoveBy(-4) != 0;
    }
}

}  // namespace

LocalHeaderFields LocalHeader;
int Encrypted;
int Descriptor;
char EntryName[EntryNameSize];

int CopyTextBounded(char *dst, size_t size, const char *src)
{
    if (size == 0)
        return 0;
    size_t i = 0;
    for (; src[i] != '\0'; i++) {
        if (i + 1 >= size) {
            dst[i] = '\0';
            return 0;
        }
        dst[i] = src[i];
    }
    dst[i] = '\0';
    return 1;
}

void ReadArchive(void *buffer, unsigned count)
{
    if (count == 0)
        return;
    if (SeamRead(ArchiveFile, buffer, count) != long(count)) {
        ShowEngineError(SeamText(TEXT_READ_FAILED), CurrentOptions->archivePath);
        AbortRun(EXTRACT_FAILED);
    }
}

const char *LastComponent(const char *text)
{
    size_t length = strlen(text);
    for (size_t i = length; i > 1; i--)
        if (IsSeparator(text[i - 1]))
            return text + i;
    return text;
}

void AnnounceEntry()
{
    char name[360];
    CopyTextBounded(name, sizeof name, LastComponent(EntryName));
    SeamSendName(CurrentOptions->ownerWindow, name);
    ReportProgress(1, 0);
}

void WalkArchive()
{
    for (;;) {
        uint32_t signature = ReadSignature();
        if (signature == LocalHeaderSignature) {
            ReadLocalEntry();
        } else if (signature == CentralHeaderSignature) {
            unsigned char h[42];
            ReadArchive(h, sizeof h);
            ReadName(Get16(h + 24));
            MoveForward(uint32_t(Get16(h + 26)) + Get16(h + 28));
        } else if (signature == EndRecordSignature) {
            unsigned char h[18];
            ReadArchive(h, sizeof h);
            MoveForward(Get16(h + 16));
            return;
        } else if (!Resynchronise()) {
            ShowEngineError(SeamText(TEXT_BAD_HEADER));
            AbortRun(EXTRACT_FAILED);
        }
    }
}
