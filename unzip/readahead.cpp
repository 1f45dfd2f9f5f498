// The archive as the engine reads it: through one read-ahead buffer of 64 KiB, filled in
// whole aligned blocks, or where the platform maps the file through its views, with the
// position kept here. Headers, names, descriptors and small entries are taken from the
// buffer or the view and cost no system call of their own; a move inside them is no seek,
// and the platform file is moved only when a fill does not follow on from where the last
// one ended. Entry data that the buffer or the view holds whole are used where they lie,
// not copied out. Owns the buffer and the position.
#include "unzip/engine.h"

#include <string.h>

namespace {

constexpr unsigned ReadAheadSize = 65536;
constexpr long ReadAheadBlock = 4096;  // a fill starts on a multiple of it

struct ReadAheadState {
    long position;              // where the engine stands in the file
    long start;                 // the file position of the bytes' first one
    unsigned count;             // bytes held from there
    const unsigned char *bytes; // AheadBuffer, or the platform's view
    long filePosition;          // where the platform file stands; -1 after a failure: unknown
    bool viewed;                // views are asked for, not reads
};
ReadAheadState Ahead;

// A static block, not a heap block: the run's allocations stay those the driver makes.
unsigned char AheadBuffer[ReadAheadSize];

bool Holds(long position)
{
    return position >= Ahead.start && position - Ahead.start < long(Ahead.count);
}

// Takes the platform's view that holds the position: 1; 0 where the platform maps the
// file no more; -1 for a view refused as a failed read. Nothing is held but the view.
int View()
{
    long start = Ahead.position & ~long(SeamViewSize - 1);
    const unsigned char *bytes;
    unsigned count;
    Ahead.count = 0;
    int got = SeamViewArchive(ArchiveFile, start, &bytes, &count);
    if (got > 0) {
        Ahead.start = start;
        Ahead.count = count;
        Ahead.bytes = bytes;
    }
    return got;
}

// Takes the view that holds the position, or fills the buffer with the aligned blocks
// from the one that holds it. False when the platform's view, seek or read fails;
// nothing is held then.
bool Fill()
{
    if (Ahead.viewed) {
        int got = View();
        if (got != 0)
            return got > 0;
        Ahead.viewed = false;  // read from here on
    }
    long start = Ahead.position & ~(ReadAheadBlock - 1);
    Ahead.bytes = AheadBuffer;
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

void AttachArchive(long position, bool ownPositions)
{
    Ahead.position = position;
    Ahead.start = 0;
    Ahead.count = 0;
    Ahead.bytes = AheadBuffer;
    Ahead.filePosition = position;
    Ahead.viewed = ownPositions;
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
        memcpy(to + done, Ahead.bytes + at, piece);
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
        return Ahead.bytes + at;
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
