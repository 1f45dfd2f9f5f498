// The embedded stub's version, read from the raw library image (its VS_FIXEDFILEINFO
// record), against the file version of a stub already in the install folder. Owns
// StubUpToDate.
#include "folder/dialog/handover.h"

#include "folder/paths/paths.h"

int StubUpToDate;

namespace {

// The signature that starts every VS_FIXEDFILEINFO record, and the record's size.
constexpr DWORD kFixedInfoSignature = 0xFEEF04BD;
constexpr DWORD kFixedInfoSize = sizeof(VS_FIXEDFILEINFO);
static_assert(kFixedInfoSize == 52, "thirteen 32-bit fields");

// Bytes 8 to 23 of the record: the file and product versions, eight 16-bit parts.
constexpr int kVersionPartsStart = 8;
constexpr int kVersionPartsEnd = 24;

// Each version part of a real record is small; a bound on all eight tells the record
// from bytes that happen to hold the signature.
constexpr unsigned kVersionPartBound = 20;

DWORD Read32(const BYTE *p)
{
    return p[0] | p[1] << 8 | p[2] << 16 | DWORD(p[3]) << 24;
}

// True when none of the record's eight version parts exceeds `bound`.
bool PartsWithin(const BYTE *record, unsigned bound)
{
    for (int offset = kVersionPartsStart; offset < kVersionPartsEnd; offset += 2)
        if (unsigned(record[offset] | record[offset + 1] << 8) > bound)
            return false;
    return true;
}

}  // namespace

int FindFixedFileInfo(const BYTE *bytes, DWORD size, unsigned bound, VS_FIXEDFILEINFO *record)
{
    if (bytes == nullptr || size < kFixedInfoSize)
        return 0;
    for (DWORD start = 0; start <= size - kFixedInfoSize; start++) {
        const BYTE *candidate = bytes + start;
        if (candidate[0] != 0xBD || Read32(candidate) != kFixedInfoSignature ||
            !PartsWithin(candidate, bound))
            continue;
        CopyMemory(record, candidate, kFixedInfoSize);
        return 1;
    }
    return 0;
}

void CheckStubVersion(char *stubPath)
{
    DWORD installedHigh, installedLow;
    if (!GetFileVersionNumbers(stubPath, &installedHigh, &installedLow))
        return;
    VS_FIXEDFILEINFO embedded;
    if (!FindFixedFileInfo(StubImage.bytes, StubImage.size, kVersionPartBound, &embedded))
        return;
    if (installedHigh == embedded.dwFileVersionMS && installedLow == embedded.dwFileVersionLS) {
        stubPath[0] = '\0';  // neither waited for nor written
        StubUpToDate = 1;
    }
}
