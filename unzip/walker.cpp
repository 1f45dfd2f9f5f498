// The ZIP record walker: reads the archive strictly front to back from startOffset,
// handles local entries (skip rules, name list, output path, password check), passes
// over central directory headers, stops at the end record and scans over garbage.
// Owns the entry state: LocalHeader, the two flags and EntryName.
#include "unzip/engine.h"

#include <string.h>

#include "setup/base/text.h"
#include "setup/base/textids.h"

namespace {

constexpr uint32_t LocalHeaderSignature = 0x04034b50;
constexpr uint32_t CentralHeaderSignature = 0x02014b50;
constexpr uint32_t EndRecordSignature = 0x06054b50;

// Flags of the last local header read in the process (Resynchronise looks at bit 3).
uint16_t LastLocalFlags;
// Whether the whole stored name is empty, whether its last character is a separator,
// and whether it was longer than EntryName holds and was cut to its first 263 bytes.
// NameTrailNext: the last byte read began a double-byte character.
int NameEmpty;
int NameEndsInSeparator;
int NameTrailNext;
int NameCut;
// Where the archive's part of a mapped EntryName begins, after the output folder and
// its separator; 0 while EntryName holds the stored name.
size_t NameStart;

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

// The character after the one at `p`: names step by character, so that the trail byte
// of a double-byte character (0x5C is one) is never taken for a separator. Archive
// names are in the OEM code page; `ansi` steps over the output folder instead.
const char *NextChar(const char *p, int ansi = 0)
{
    if (*p == '\0')
        return p;
    if (SeamIsLeadByte(static_cast<unsigned char>(*p), ansi) && p[1] != '\0')
        return p + 2;
    return p + 1;
}

char *NextChar(char *p, int ansi = 0)
{
    return const_cast<char *>(NextChar(static_cast<const char *>(p), ansi));
}

// Turns every `from` separator into `to`, character by character.
void ReplaceSeparator(char *text, char from, char to, int ansi)
{
    for (char *p = text; *p; p = NextChar(p, ansi))
        if (*p == from)
            *p = to;
}

// Follows the characters of a stored name read in pieces, for the folder-entry test.
void FollowName(const unsigned char *bytes, unsigned count)
{
    for (unsigned i = 0; i < count; i++) {
        if (NameTrailNext) {
            NameTrailNext = 0;
            NameEndsInSeparator = 0;
        } else if (SeamIsLeadByte(bytes[i], 0)) {
            NameTrailNext = 1;
            NameEndsInSeparator = 0;
        } else {
            NameEndsInSeparator = IsSeparator(bytes[i]);
        }
    }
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

// Moves to `count` bytes after `position`. A target past what a 32-bit seek reaches
// goes to the end of the file, so that the next read reports the short archive.
void MoveFrom(long position, uint32_t count)
{
    int64_t target = int64_t(position) + count;
    if (position < 0 || target > 0x7fffffff)
        SeamSeek(ArchiveFile, 0, 2);
    else
        SeamSeek(ArchiveFile, long(target), 0);
}

// Moves forward over `count` bytes unread.
void MoveForward(uint32_t count)
{
    MoveFrom(SeamSeek(ArchiveFile, 0, 1), count);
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
    NameEmpty = length == 0;
    NameEndsInSeparator = 0;
    NameTrailNext = 0;
    FollowName(reinterpret_cast<const unsigned char *>(EntryName), kept);
    for (unsigned left = length - kept; left > 0;) {
        unsigned piece = left < IoChunk ? left : IoChunk;
        ReadArchive(InputBuffer, piece);
        FollowName(InputBuffer, piece);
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
            end = NextChar(end);
        if (end - p == 2 && p[0] == '.' && p[1] == '.')
            return true;
        p = *end ? end + 1 : end;
    }
    return false;
}

// True when the component from `begin` to `end` names a device of Windows, whatever
// follows its first dot and in any case: CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to
// LPT9, CONIN$ and CONOUT$. Blanks before the dot count for nothing, as the system
// ignores them. The bytes of a double-byte character never match these ASCII names.
bool IsDeviceName(const char *begin, const char *end)
{
    static const char *const Devices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    const char *stop = begin;
    while (stop < end && *stop != '.')
        stop++;
    while (stop > begin && stop[-1] == ' ')
        stop--;
    size_t length = size_t(stop - begin);
    char base[8];
    if (length < 3 || length >= sizeof base)
        return false;
    for (size_t i = 0; i < length; i++) {
        char c = begin[i];
        base[i] = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
    }
    base[length] = '\0';
    for (const char *device : Devices)
        if (strcmp(base, device) == 0)
            return true;
    return length == 4 && (memcmp(base, "COM", 3) == 0 || memcmp(base, "LPT", 3) == 0) &&
           base[3] >= '1' && base[3] <= '9';
}

// True when the part of an output path that comes from the archive would reach a device
// or a stream instead of a file: a colon anywhere in it, or a component named as a
// device (checked in every component; without keepFolders there is only the last).
bool ReachesDevice(const char *part)
{
    const char *begin = part;
    for (const char *p = part;; p = NextChar(p)) {
        if (*p == ':')
            return true;
        if (*p == '\0' || IsSeparator(*p)) {
            if (IsDeviceName(begin, p))
                return true;
            if (*p == '\0')
                return false;
            begin = p + 1;
        }
    }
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
    ReplaceSeparator(EntryName, '\\', '/', 0);
    for (; node; node = node->next)
        if (SeamEqualNoCase(node->name, EntryName))
            return true;
    return false;
}

// Replaces EntryName with the output path. False only for a stored path that would
// leave the output folder. A cut name, or a path that does not fit EntryName, cannot be
// created as the archive names it, and neither can a path that would reach a device or
// a stream of Windows (in both builds alike): that ends the run with text 1030.
bool MapOutputPath()
{
    const ExtractOptions *options = CurrentOptions;
    if (options->keepFolders && LeavesFolder(EntryName))
        return false;
    if (NameCut)
        FailToCreate();

    // The output folder is ANSI text, the archive's part OEM text: each is scanned by
    // the characters of its own code page.
    char work[EntryNameSize];
    int fits = 1;
    fits &= CopyText(work, sizeof work, options->outputFolder);
    const char *last = work;
    for (const char *p = work; *p; p = NextChar(p, 1))
        last = p;
    if (work[0] != '\0' && !IsSeparator(*last))
        fits &= CopyText(work + strlen(work), sizeof work - strlen(work), "\\");
    ReplaceSeparator(work, '/', '\\', 1);
    size_t length = strlen(work);
    const char *part;
    if (options->keepFolders)
        part = IsSeparator(EntryName[0]) ? EntryName + 1 : EntryName;
    else
        part = LastComponent(EntryName);
    // Joined to the current folder, a leading separator would make the path start at
    // the root of the drive.
    if (length == 0)
        while (IsSeparator(*part))
            part++;
    fits &= CopyText(work + length, sizeof work - length, part);
    if (!fits)
        FailToCreate();

    memcpy(EntryName, work, sizeof work);
    ReplaceSeparator(EntryName + length, '/', '\\', 0);
    NameStart = length;
    if (ReachesDevice(EntryName + length))
        FailToCreate();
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
    long dataStart = SeamSeek(ArchiveFile, 0, 1);
    NameStart = 0;

    // An empty name names no file: it is passed over like a folder entry.
    bool skip = NameEmpty || NameEndsInSeparator ||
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
        // The walk goes on after the data the header declares, wherever the decoding
        // stopped reading: what lies inside them is never taken for records. An entry
        // without a size (streamed, its sizes in the descriptor) goes on where it ended.
        if (LocalHeader.compressedSize != 0)
            MoveFrom(dataStart, LocalHeader.compressedSize);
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
    const char *component = text;
    for (const char *p = text; *p; p = NextChar(p))
        if (p > text && IsSeparator(*p))
            component = p + 1;
    return component;
}

const char *EntryFileName()
{
    if (NameStart == 0)
        return LastComponent(EntryName);
    // The output folder before the archive's part ends with a separator of its own.
    const char *name = EntryName + NameStart;
    for (const char *p = name; *p; p = NextChar(p))
        if (IsSeparator(*p))
            name = p + 1;
    return name;
}

void AnnounceEntry()
{
    char name[360];
    CopyText(name, sizeof name, EntryFileName());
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
