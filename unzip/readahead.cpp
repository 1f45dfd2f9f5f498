// The archive as the engine reads it: through one read-ahead buffer of 64 KiB, filled in
// whole aligned blocks, with the position kept here. Headers, names, descriptors and small
// entries are taken from the buffer and cost no system call of their own; a move inside
// the buffer is no seek, and the platform file is moved only when a fill does not follow
// on from where the last one ended. Entry data that the buffer holds whole are used where
// they lie, not copied out. Owns the buffer and the position.
#include "unzip/engine.h"

#include <string.h>

namespace {

constexpr unsigned ReadAheadSize = 65536;
constexpr long ReadAheadBlock = 4096;  // a fill starts on a multiple of it

struct ReadAheadState {
    long position;      // where the engine stands in the file
    long start;         // the file position of the buffer's first byte
    unsigned count;     // bytes the buffer holds from there
    long filePosition;  // where the platform file stands; -1 after a failure: unknown
};
ReadAheadState Ahead;

// A static block, not a heap block: the run's allocations stay those the driver makes.
unsigned char AheadBuffer[ReadAheadSize];

bool Holds(long position)
{
    return position >= Ahead.start && position - Ahead.start < long(Ahead.count);
}

// Fills the buffer with the aligned blocks from the one that holds the position. False
// when the platform's seek or read fails; the buffer is then empty.
bool Fill()
{
    long start = Ahead.position & ~(ReadAheadBlock - 1);
    Ahead.start = start;
    Ahead.count = 0;
    if (Ahead.filePosition != start) {
        if (SeamSeek(ArchiveFile, start, 0) != start) {
            Ahead.filePosition = -1;
            return false;
        }
        Ahead.filePosition = start;
    }
    long got = SeamRead(ArchiveFile, AheadBuffer, ReadAheadSize);
    if (got < 0) {
        Ahead.filePosition = -1;
        return false;
    }
    Ahead.count = unsigned(got);
    Ahead.filePosition = start + got;
    return true;
}

}  // namespace

void AttachArchive(long position)
{
    Ahead.position = position;
    Ahead.start = 0;
    Ahead.count = 0;
    Ahead.filePosition = position;
}

long ArchiveRead(void *buffer, unsigned count)
{
    unsigned char *to = static_cast<unsigned char *>(buffer);
    unsigned done = 0;
    while (done < count) {
        if (!Holds(Ahead.position)) {
            if (!Fill())
                return -1;
            if (!Holds(Ahead.position))
                break;  // the end of the file
        }
        unsigned at = unsigned(Ahead.position - Ahead.start);
        unsigned piece = Ahead.count - at < count - done ? Ahead.count - at : count - done;
        memcpy(to + done, AheadBuffer + at, piece);
        done += piece;
        Ahead.position += long(piece);
    }
    return long(done);
}

const unsigned char *ArchiveTake(unsigned char *buffer, unsigned count)
{
    long at = Ahead.position - Ahead.start;
    if (at >= 0 && at + long(count) <= long(Ahead.count)) {
        Ahead.position += long(count);
        return AheadBuffer + at;
    }
    return ArchiveRead(buffer, count) == long(count) ? buffer : nullptr;
}

long ArchiveSeek(long offset, int origin)
{
    if (origin == 2) {
        long end = SeamSeek(ArchiveFile, offset, 2);
        Ahead.filePosition = end;
        if (end >= 0)
            Ahead.position = end;
        return end;
    }
    long target = origin == 1 ? Ahead.position + offset : offset;
    if (target < 0)
        return -1;
    Ahead.position = target;
    return target;
}
