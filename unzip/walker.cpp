// The ZIP record walker: reads the archive strictly front to back from startOffset,
// handles local entries (skip rules, name list, output path, password check), passes
// over central directory headers and stops at the end record. Garbage between records is
// scanned over, or, where CRC errors are reported, ends the run as damage. Owns the entry
// state (LocalHeader and EntryName) and the walker's own state record.
#include "unzip/engine.h"

#include <string.h>

#include "base/text.h"
#include "base/textids.h"

namespace {

// The records as the ZIP application note lays them out (4.3.7 local file header, 4.3.9
// data descriptor, 4.3.12 central directory header, 4.3.16 end of central directory
// record). Offsets count from the first byte after the record's 4-byte signature.
constexpr uint32_t LocalHeaderSignature = 0x04034b50;
constexpr uint32_t CentralHeaderSignature = 0x02014b50;
constexpr uint32_t EndRecordSignature = 0x06054b50;
constexpr uint32_t DescriptorSignature = 0x08074b50;
constexpr unsigned SignatureSize = 4;

constexpr unsigned LocalHeaderSize = 26;
constexpr unsigned LocalVersionAt = 0;
constexpr unsigned LocalFlagsAt = 2;
constexpr unsigned LocalMethodAt = 4;
constexpr unsigned LocalTimeAt = 6;
constexpr unsigned LocalDateAt = 8;
constexpr unsigned LocalCrcAt = 10;
constexpr unsigned LocalCompressedAt = 14;
constexpr unsigned LocalUncompressedAt = 18;
constexpr unsigned LocalNameLengthAt = 22;
constexpr unsigned LocalExtraLengthAt = 24;

constexpr unsigned CentralHeaderSize = 42;
constexpr unsigned CentralNameLengthAt = 24;
constexpr unsigned CentralExtraLengthAt = 26;
constexpr unsigned CentralCommentLengthAt = 28;

constexpr unsigned EndRecordSize = 18;
constexpr unsigned EndCommentLengthAt = 16;

// The descriptor: its signature, the CRC-32, the compressed and the uncompressed size.
// Its signature is optional: without it the descriptor is 12 bytes long.
constexpr unsigned DescriptorSize = 16;
constexpr unsigned BareDescriptorSize = 12;
constexpr unsigned DescriptorCrcAt = 0;  // counted from the first byte after any signature
constexpr unsigned DescriptorCompressedAt = 4;
constexpr unsigned DescriptorUncompressedAt = 8;

constexpr unsigned EncryptionHeaderSize = 12;
constexpr uint16_t MethodDeflated = 8;

// What the walker carries from record to record.
struct WalkerState {
    // Flags of the last local header read in the process (Resynchronise looks at bit 3).
    uint16_t lastLocalFlags;
    // Of the stored name last read: whether it is empty, whether its last character is a
    // separator, whether its last byte began a double-byte character (trailNext: a lone
    // lead byte once the name has ended), and whether it was longer than EntryName holds
    // and was cut to its first 263 bytes.
    bool nameEmpty;
    bool nameEndsInSeparator;
    bool nameTrailNext;
    bool nameCut;
    // Whether the stored name holds a zero byte: EntryName ends there, the name does not.
    bool nameHasZero;
    // Where the data of the last local entry ended; a scan for records never starts
    // before it.
    long dataEnd;
    // Where the archive's part of a mapped EntryName begins, after the output folder and
    // its separator; 0 while EntryName holds the stored name.
    size_t nameStart;
    // Whether the OEM (0) and the ANSI (1) code page are known to have no lead bytes:
    // names are then stepped a byte at a time without asking the system for each.
    bool singleByte[2];
};
WalkerState Walk;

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
    if (!Walk.singleByte[ansi != 0] && SeamIsLeadByte(static_cast<unsigned char>(*p), ansi) &&
        p[1] != '\0')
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

// Follows the characters of a stored name read in pieces, for the folder-entry test, for
// a name that ends inside a character and for a zero byte inside it.
void FollowName(const unsigned char *bytes, unsigned count)
{
    if (Walk.singleByte[0]) {
        if (count > 0) {
            Walk.nameHasZero |= memchr(bytes, 0, count) != nullptr;
            Walk.nameEndsInSeparator = IsSeparator(bytes[count - 1]);
        }
        return;
    }
    for (unsigned i = 0; i < count; i++) {
        Walk.nameHasZero |= bytes[i] == 0;
        if (Walk.nameTrailNext) {
            Walk.nameTrailNext = false;
            Walk.nameEndsInSeparator = false;
        } else if (SeamIsLeadByte(bytes[i], 0)) {
            Walk.nameTrailNext = true;
            Walk.nameEndsInSeparator = false;
        } else {
            Walk.nameEndsInSeparator = IsSeparator(bytes[i]);
        }
    }
}

bool HasLeadBytes(int ansi)
{
    for (unsigned byte = 1; byte < 256; byte++)
        if (SeamIsLeadByte(static_cast<unsigned char>(byte), ansi))
            return true;
    return false;
}

int IsSignature(uint32_t v)
{
    return v == LocalHeaderSignature || v == CentralHeaderSignature || v == EndRecordSignature;
}

[[noreturn]] void FailBadHeader()
{
    ShowEngineError(SeamText(TEXT_BAD_HEADER));
    AbortRun(EXTRACT_FAILED);
}

// Moves by `delta` bytes from the current position; 0 when that would go before the
// start of the file.
int MoveBy(long delta)
{
    long position = ArchiveSeek(0, 1);
    if (position < 0 || position + delta < 0)
        return 0;
    return ArchiveSeek(position + delta, 0) >= 0;
}

// Moves to `count` bytes after `position`. A target past what a 32-bit seek reaches
// goes to the end of the file, so that the next read reports the short archive.
void MoveFrom(long position, uint32_t count)
{
    int64_t target = int64_t(position) + count;
    if (position < 0 || target > 0x7fffffff)
        ArchiveSeek(0, 2);
    else
        ArchiveSeek(long(target), 0);
}

// Moves forward over `count` bytes unread.
void MoveForward(uint32_t count)
{
    MoveFrom(ArchiveSeek(0, 1), count);
}

uint32_t ReadSignature()
{
    unsigned char bytes[SignatureSize];
    ReadArchive(bytes, sizeof bytes);
    return Get32(bytes);
}

// Reads a stored name of `length` bytes into EntryName. What does not fit is read
// (through InputBuffer, unused between entries) and dropped.
void ReadName(unsigned length)
{
    unsigned kept = length < EntryNameSize - 1 ? length : EntryNameSize - 1;
    ReadArchive(EntryName, kept);
    EntryName[kept] = '\0';
    Walk.nameCut = length > kept;
    Walk.nameEmpty = length == 0;
    Walk.nameEndsInSeparator = false;
    Walk.nameTrailNext = false;
    Walk.nameHasZero = false;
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

// The digit of COM1 to COM9 and LPT1 to LPT9: Windows also takes the superscripts
// ¹ ² ³ for one, which the OEM-to-ANSI conversion makes of bytes 0xFB, 0xFD, 0xFC of
// code page 850.
bool IsDeviceDigit(char c)
{
    if (c >= '1' && c <= '9')
        return true;
    unsigned code = SeamAnsiCodePoint(static_cast<unsigned char>(c));
    return code == 0x00B9 || code == 0x00B2 || code == 0x00B3;
}

// True when the component from `begin` to `end` (ANSI text, as the file is created)
// names a device of Windows, whatever follows its first dot and in any case: CON, PRN,
// AUX, NUL, COM1 to COM9, LPT1 to LPT9, CONIN$ and CONOUT$. Blanks before the dot count
// for nothing, as the system ignores them. The bytes of a double-byte character never
// match these ASCII names.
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
           IsDeviceDigit(base[3]);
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
// leave the output folder. A cut name, a name that ends inside a character (its lead
// byte would take the terminator for its second byte in the conversion to ANSI), a name
// with a zero byte in it (the file would be created under its part before the zero), or
// a path that does not fit EntryName cannot be created as the archive names it: that
// ends the run with text 1030. Devices are judged on the created form (pipeline.cpp).
bool MapOutputPath()
{
    const ExtractOptions *options = CurrentOptions;
    if (options->keepFolders && LeavesFolder(EntryName))
        return false;
    if (Walk.nameCut || Walk.nameTrailNext || Walk.nameHasZero)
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
    Walk.nameStart = length;
    return true;
}

void ReadLocalHeader()
{
    unsigned char h[LocalHeaderSize];
    ReadArchive(h, sizeof h);
    LocalHeader.versionNeeded = Get16(h + LocalVersionAt);
    LocalHeader.flags = Get16(h + LocalFlagsAt);
    LocalHeader.method = Get16(h + LocalMethodAt);
    LocalHeader.dosTime = Get16(h + LocalTimeAt);
    LocalHeader.dosDate = Get16(h + LocalDateAt);
    LocalHeader.crc = Get32(h + LocalCrcAt);
    LocalHeader.compressedSize = Get32(h + LocalCompressedAt);
    LocalHeader.uncompressedSize = Get32(h + LocalUncompressedAt);
    LocalHeader.nameLength = Get16(h + LocalNameLengthAt);
    LocalHeader.extraLength = Get16(h + LocalExtraLengthAt);

    Walk.lastLocalFlags = LocalHeader.flags;
}

// Skipped whatever the options say: a folder entry (no folder is ever created), or an
// entry without a name, which names no file.
bool NamesNoFile()
{
    return Walk.nameEmpty || Walk.nameEndsInSeparator;
}

// An entry as a streaming writer makes it: flag bit 3 and no size in the local header,
// its CRC and sizes only in the descriptor after its data.
bool IsStreamed()
{
    return EntryHasDescriptor() && LocalHeader.compressedSize == 0;
}

// Bytes of the archive from `position` to its end.
uint32_t BytesToEnd(long position)
{
    long end = ArchiveSeek(0, 2);
    ArchiveSeek(position, 0);
    return end > position ? uint32_t(end - position) : 0;
}

// A descriptor's three values, and its length (16 with its signature, else 12).
struct DescriptorFields {
    uint32_t crc, compressed, uncompressed;
    unsigned length;
};

DescriptorFields ReadDescriptorFields(const unsigned char *d, bool signature)
{
    const unsigned char *f = signature ? d + SignatureSize : d;
    return {Get32(f + DescriptorCrcAt), Get32(f + DescriptorCompressedAt),
            Get32(f + DescriptorUncompressedAt), signature ? DescriptorSize : BareDescriptorSize};
}

// The descriptor's values become the entry's: the ones its local header left out.
void TakeDescriptor(const DescriptorFields &d)
{
    LocalHeader.crc = d.crc;
    LocalHeader.compressedSize = d.compressed;
    LocalHeader.uncompressedSize = d.uncompressed;
}

// Where a streamed entry cannot be delimited. Where CRC errors are reported that is
// text 1034; otherwise the entry is skipped and its data reach to the end of the file,
// where the next read reports the archive short.
[[noreturn]] void FailUndelimited()
{
    if (DamageReported())
        FailBadHeader();
    ArchiveSeek(0, 2);
    ReadSignature();
    AbortRun(EXTRACT_FAILED);  // not reached: the read at the end has aborted
}

// The lazy CRC of the data passed by DelimitStreamedData: bytes up to `at` (counted from
// the data's start; those from `chunkStart` on are in InputBuffer) are taken into `crc`,
// decrypted first for an encrypted entry; the encryption header is decrypted but not
// counted.
struct PassedData {
    uint32_t crc;
    uint32_t at;
    uint32_t chunkStart;
};

void TakePassed(PassedData &p, uint32_t to)
{
    unsigned char *bytes = InputBuffer + (p.at - p.chunkStart);
    unsigned count = unsigned(to - p.at);
    unsigned header = 0;
    if (EntryEncrypted()) {
        DecryptBuffer(bytes, count);
        if (p.at < EncryptionHeaderSize)
            header = EncryptionHeaderSize - p.at < count ? EncryptionHeaderSize - p.at : count;
    }
    p.crc = UpdateCrc(p.crc, bytes + header, count - header);
    p.at = to;
}

// Whether the descriptor at data position `at` closes the data passed: both its sizes
// are the bytes passed (the compressed one with the encryption header) and its CRC is
// theirs.
bool Closes(PassedData &p, const DescriptorFields &d, uint32_t at)
{
    uint32_t header = EntryEncrypted() ? EncryptionHeaderSize : 0;
    if (at < header || d.compressed != at || d.uncompressed != at - header)
        return false;
    TakePassed(p, at);
    return ~p.crc == d.crc;
}

// Finds the end of a streamed entry's data that have no end of their own: the first
// descriptor, with or without its signature, that agrees with the bytes before it on all
// three values. The data are read chunk by chunk from `dataStart`; each chunk begins
// where a descriptor cut by the end of the one before would begin. False when the file
// ends first (or an encrypted entry has no password to tell its data's CRC by).
bool DelimitStreamedData(long dataStart, DescriptorFields *found)
{
    if (EntryEncrypted()) {
        if (!CurrentPassword)
            return false;
        InitKeys(CurrentPassword);
    }
    PassedData passed = {0xffffffffu, 0, 0};
    for (;;) {
        MoveFrom(dataStart, passed.chunkStart);
        long got = ArchiveRead(InputBuffer, IoChunk);
        if (got < 0)
            got = 0;
        bool last = got < long(IoChunk);
        // Descriptors that begin in the last 15 bytes of a whole chunk are judged in the
        // next one, where they are whole.
        unsigned starts = last ? unsigned(got) : IoChunk - (DescriptorSize - 1);
        for (unsigned i = 0; i < starts && i + BareDescriptorSize <= unsigned(got); i++) {
            const unsigned char *d = InputBuffer + i;
            bool signature = i + DescriptorSize <= unsigned(got) && Get32(d) == DescriptorSignature;
            for (int form = signature ? 0 : 1; form < 2; form++) {
                *found = ReadDescriptorFields(d, form == 0);
                if (Closes(passed, *found, passed.chunkStart + i))
                    return true;
            }
        }
        if (last)
            return false;
        TakePassed(passed, passed.chunkStart + starts);
        passed.chunkStart += starts;
    }
}

// After an entry with flag bit 3 whose header gives its size. Where CRC errors are
// reported, the descriptor's own signature tells its length and the next record must
// follow it; otherwise 16 bytes are stepped over unread and a shorter descriptor is left
// to Resynchronise.
void StepOverDescriptor()
{
    if (!DamageReported()) {
        MoveForward(DescriptorSize);
        return;
    }
    long start = ArchiveSeek(0, 1);
    bool hasSignature = ReadSignature() == DescriptorSignature;
    MoveFrom(start, hasSignature ? DescriptorSize : BareDescriptorSize);
}

void CheckPassword()
{
    if (EntryEncrypted() && !CheckEncryptionHeader()) {
        ShowEngineError(CurrentPassword ? "INCORRECT PASSWORD" : "NO PASSWORD");
        AbortRun(EXTRACT_FAILED);
    }
}

void DecodeLocalEntry(long dataStart)
{
    RemainingCompressed = LocalHeader.compressedSize;
    CheckPassword();
    JudgeEntry(DecodeEntryData());
    // The walk goes on after the data the header declares, wherever the decoding
    // stopped reading: what lies inside them is never taken for records.
    MoveFrom(dataStart, LocalHeader.compressedSize);
}

// After a streamed Deflate entry's stream has ended: its descriptor follows at once. It
// is the one that agrees on both sizes (the CRC is the judge's); 16 bytes with its
// signature are tried before 12. Where none agrees, a descriptor of the length its first
// word tells is assumed, and false returned.
bool FindStreamDescriptor(uint32_t used, DescriptorFields *found)
{
    unsigned char d[DescriptorSize] = {};
    long got = ArchiveRead(d, sizeof d);
    bool signature = got >= long(DescriptorSize) && Get32(d) == DescriptorSignature;
    for (int form = signature ? 0 : 1; form < 2; form++) {
        *found = ReadDescriptorFields(d, form == 0);
        if (got >= long(found->length) && found->compressed == used && found->uncompressed == EntryOutputSize)
            return true;
    }
    *found = ReadDescriptorFields(d, signature);
    return false;
}

// A streamed Deflate entry: the stream delimits itself. Its data are decoded from
// `dataStart` with the rest of the file at the decoder's disposal (or, for a skipped
// entry, passed over without output); the stream's end is where the decoder stopped
// using bytes, and the descriptor after it gives the CRC and sizes to check. The walk
// goes on after the descriptor.
void ReadStreamedDeflated(long dataStart, bool skip)
{
    RemainingCompressed = BytesToEnd(dataStart);
    uint32_t available = RemainingCompressed;
    InflateResult result;
    if (skip) {
        if (EntryEncrypted() && !CheckEncryptionHeader())
            FailUndelimited();
        result = PassOverDeflated();
    } else {
        CheckPassword();
        result = DecodeEntryData();
    }
    if (result != InflateDone) {
        // A stream that does not end has no end to go on from.
        if (!skip && (result == InflateNoMemory || !DamageReported()))
            JudgeEntry(result);
        FailUndelimited();
    }
    uint32_t used = available - RemainingCompressed - InputCount - InflateUnusedBytes();
    Walk.dataEnd = dataStart + long(used);
    MoveFrom(dataStart, used);
    DescriptorFields descriptor;
    bool agrees = FindStreamDescriptor(used, &descriptor);
    if (!agrees && DamageReported())
        FailBadHeader();
    if (agrees)
        TakeDescriptor(descriptor);
    if (!skip)
        JudgeEntry(result);
    MoveFrom(Walk.dataEnd, descriptor.length);
}

// A streamed entry of any other method, stored data above all: delimited by the first
// agreeing descriptor, it is then an entry like any other.
unsigned DelimitStreamed(long dataStart)
{
    DescriptorFields descriptor;
    if (!DelimitStreamedData(dataStart, &descriptor))
        FailUndelimited();
    TakeDescriptor(descriptor);
    MoveFrom(dataStart, 0);
    return descriptor.length;
}

// The skip rules of a file entry, in their order; the name list and the output path are
// not asked in a test-only run, which decodes every file entry under its stored name.
bool Skipped(bool sizeKnown)
{
    if (NamesNoFile() || (sizeKnown && LocalHeader.uncompressedSize == 0 && CurrentOptions->skipEmpty))
        return true;
    if (!TestOnly && !MatchNameList())
        return true;
    return !TestOnly && !MapOutputPath();
}

void ReadLocalEntry()
{
    ReadLocalHeader();
    ReadName(LocalHeader.nameLength);
    MoveForward(LocalHeader.extraLength);
    long dataStart = ArchiveSeek(0, 1);
    Walk.nameStart = 0;

    if (IsStreamed() && LocalHeader.method == MethodDeflated) {
        // Its size is known only once it is decoded: where empty entries are skipped,
        // it is passed over first and read again only if it is not empty.
        bool skip = Skipped(false);
        if (!skip && CurrentOptions->skipEmpty) {
            ReadStreamedDeflated(dataStart, true);
            if (EntryOutputSize == 0)
                return;
            MoveFrom(dataStart, 0);
        }
        ReadStreamedDeflated(dataStart, skip);
        return;
    }

    unsigned descriptorLength = 0;
    if (IsStreamed())
        descriptorLength = DelimitStreamed(dataStart);
    Walk.dataEnd = dataStart + long(LocalHeader.compressedSize);

    if (Skipped(true))
        MoveForward(LocalHeader.compressedSize);
    else
        DecodeLocalEntry(dataStart);
    if (descriptorLength)
        MoveForward(descriptorLength);
    else if (EntryHasDescriptor())
        StepOverDescriptor();
}

void PassOverCentralHeader()
{
    unsigned char h[CentralHeaderSize];
    ReadArchive(h, sizeof h);
    ReadName(Get16(h + CentralNameLengthAt));
    MoveForward(uint32_t(Get16(h + CentralExtraLengthAt)) + Get16(h + CentralCommentLengthAt));
}

void PassOverEndRecord()
{
    unsigned char h[EndRecordSize];
    ReadArchive(h, sizeof h);
    MoveForward(Get16(h + EndCommentLengthAt));
}

// Called just after 4 unrecognised bytes: scans forward one byte at a time for the next
// known signature and leaves the file on it. The first position tested is the second
// unrecognised byte or, after an entry with a data descriptor, the place 16 bytes before
// the unrecognised ones where the descriptor began, so that a shorter descriptor is not
// overrun. Each pass starts one byte later, so the scan ends at the end of the file at
// the latest.
bool Resynchronise()
{
    long first = 1 - long(SignatureSize);
    if (Walk.lastLocalFlags & FlagDescriptor)
        first = -long(DescriptorSize + SignatureSize);
    // Never into the last entry's data: after a 12-byte descriptor of a streamed entry
    // the step back would reach them.
    long position = ArchiveSeek(0, 1);
    if (position >= 0 && position + first < Walk.dataEnd)
        first = Walk.dataEnd - position;
    if (!MoveBy(first))
        return false;
    for (;;) {
        unsigned char bytes[SignatureSize];
        if (ArchiveRead(bytes, sizeof bytes) != long(sizeof bytes))
            return false;
        if (IsSignature(Get32(bytes)))
            return MoveBy(-long(SignatureSize)) != 0;
        if (!MoveBy(1 - long(SignatureSize)))
            return false;
    }
}

}  // namespace

LocalHeaderFields LocalHeader;
char EntryName[EntryNameSize];

void ForgetEntry()
{
    LocalHeader = LocalHeaderFields{};
}

void FailToCreate()
{
    ShowEngineError(SeamText(TEXT_CANNOT_CREATE_OUTPUT), EntryName);
    AbortRun(EXTRACT_FAILED);
}

void FailToRead()
{
    ShowEngineError(SeamText(TEXT_READ_FAILED), CurrentOptions->archivePath);
    AbortRun(EXTRACT_FAILED);
}

void ReadArchive(void *buffer, unsigned count)
{
    if (ArchiveRead(buffer, count) != long(count))
        FailToRead();
}

const char *LastComponent(const char *text)
{
    const char *component = text;
    for (const char *p = text; *p; p = NextChar(p))
        if (p > text && IsSeparator(*p))
            component = p + 1;
    return component;
}

const char *EntryArchivePart()
{
    return EntryName + Walk.nameStart;
}

const char *EntryFileName()
{
    if (Walk.nameStart == 0)
        return LastComponent(EntryName);
    // The output folder before the archive's part ends with a separator of its own.
    const char *name = EntryArchivePart();
    for (const char *p = name; *p; p = NextChar(p))
        if (IsSeparator(*p))
            name = p + 1;
    return name;
}

bool ReachesDevice(const char *part)
{
    const char *begin = part;
    for (const char *p = part;; p = NextChar(p, 1)) {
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

void AnnounceEntry()
{
    char name[360];
    CopyText(name, sizeof name, EntryFileName());
    SeamSendName(CurrentOptions->ownerWindow, name);
    ReportProgress(1, 0);
}

void WalkArchive()
{
    Walk.dataEnd = 0;
    for (int ansi = 0; ansi < 2; ansi++)
        Walk.singleByte[ansi] = !HasLeadBytes(ansi);
    for (;;) {
        uint32_t signature = ReadSignature();
        if (signature == LocalHeaderSignature) {
            ReadLocalEntry();
        } else if (signature == CentralHeaderSignature) {
            PassOverCentralHeader();
        } else if (signature == EndRecordSignature) {
            PassOverEndRecord();
            return;
        } else if (DamageReported() || !Resynchronise()) {
            // Where damage is reported, a record begins where the one before ended or
            // the archive is damaged: a scan would pass over a lost entry in silence.
            FailBadHeader();
        }
    }
}
