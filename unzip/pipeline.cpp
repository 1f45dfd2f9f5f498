// The entry pipeline: creates the output file, pulls the entry's data through InputBuffer
// (decrypting it), copies stored data or runs Inflate, writes OutputBuffer out in 28672-
// byte chunks with the CRC-32, stamps and closes the file and judges the CRC. Progress
// reports and the user's cancellation ride on the reading. Owns the entry-level state.
#include "unzip/engine.h"

#include <string.h>

#include "base/progress_messages.h"
#include "base/textids.h"

namespace {

unsigned OutputCount;  // bytes waiting in OutputBuffer

void WriteChecked(const unsigned char *data, unsigned count)
{
    if (SeamWrite(OutputFile, data, count) != long(count)) {
        ShowEngineError(SeamText(TEXT_WRITE_FAILED), EntryName);
        AbortRun(EXTRACT_FAILED);
    }
}

// OutputPath is EntryName with only its file-name part (after the last backslash)
// converted from the OEM to the ANSI code page. Devices are judged on that form, the one
// the system reads: the conversion makes COM¹ of the OEM name COM\xFB.
void CreateOutputFile()
{
    memcpy(OutputPath, EntryName, sizeof OutputPath);
    SeamOemToAnsi(OutputPath + (EntryFileName() - EntryName));
    if (ReachesDevice(OutputPath + (EntryArchivePart() - EntryName)))
        FailToCreate();
    OutputFile = SeamCreateFile(OutputPath);
    if (OutputFile == NoFile)
        FailToCreate();
}

// Stored data are read into InputBuffer and written from OutputBuffer in the same chunks:
// DecodeEntry starts with both empty, every chunk read is a whole 28672 bytes but the
// last, so each one read is what copying would put into the empty OutputBuffer. The two
// buffers trade places instead: the chunk is moved only by the read and the write.
void CopyStored()
{
    while (FillInput() != 0) {
        unsigned char *read = InputBuffer;
        InputBuffer = OutputBuffer;
        OutputBuffer = read;
        OutputCount = InputCount;
        InputCount = 0;
        if (OutputCount == IoChunk)
            FlushOutput();
    }
}

}  // namespace

uint32_t EntryCrc;
uint32_t RemainingCompressed;
unsigned InputCount;
const unsigned char *InputPos;
char OutputPath[EntryNameSize];

void DecodeEntry()
{
    OutputCount = 0;
    InputCount = 0;
    EntryCrc = 0xffffffffu;
    if (!TestOnly)
        CreateOutputFile();

    InflateResult inflateResult = InflateNotRun;
    switch (LocalHeader.method) {
    case 0:
        AnnounceEntry();
        CopyStored();
        break;
    case 8:
        AnnounceEntry();
        inflateResult = Inflate();
        break;
    default:
        ShowEngineError(SeamText(TEXT_UNKNOWN_METHOD));
        AbortRun(EXTRACT_FAILED);
    }

    if (OutputCount > 0)
        FlushOutput();
    if (!TestOnly) {
        SeamStampDosTime(OutputFile, LocalHeader.dosDate, LocalHeader.dosTime);
        SeamClose(OutputFile);
        OutputFile = NoFile;
    }

    uint32_t crc = ~EntryCrc;
    if (EntryDecodedHook)
        EntryDecodedHook(EntryName, LocalHeader.method, crc, LocalHeader.crc, inflateResult);
    // Where CRC errors are reported, an entry that Inflate could not decode to its end
    // is damaged whatever its CRC says: it ends the run like a mismatch, or with text
    // 1035 when the decoder ran out of memory. Elsewhere nothing is judged.
    if (!DamageReported())
        return;
    if (inflateResult == InflateNoMemory) {
        ShowEngineError(SeamText(TEXT_OUT_OF_MEMORY));
        AbortRun(EXTRACT_FAILED);
    }
    bool decodedToEnd = inflateResult == InflateDone || inflateResult == InflateNotRun;
    if (crc != LocalHeader.crc || !decodedToEnd) {
        ShowEngineError(SeamText(TEXT_BAD_CRC), EntryName, (unsigned long)crc,
                        (unsigned long)LocalHeader.crc);
        AbortRun(EXTRACT_FAILED);
    }
}

unsigned FillInput()
{
    if (RemainingCompressed == 0) {
        InputCount = 0;
        return 0;
    }
    unsigned chunk = RemainingCompressed < IoChunk ? unsigned(RemainingCompressed) : IoChunk;
    ReadArchive(InputBuffer, chunk);
    ReportProgress(0, chunk);
    RemainingCompressed -= chunk;
    InputPos = InputBuffer;
    if (Encrypted)
        DecryptBuffer(InputBuffer, chunk);
    InputCount = chunk;
    return chunk;
}

void FlushOutput()
{
    EntryCrc = UpdateCrc(EntryCrc, OutputBuffer, OutputCount);
    if (!TestOnly)
        WriteChecked(OutputBuffer, OutputCount);
    OutputCount = 0;
}

void FlushWindow(unsigned count)
{
    // A test-only run writes nothing, so the window goes straight into the CRC: the same
    // bytes in the same order as through OutputBuffer, which stays empty.
    if (TestOnly) {
        EntryCrc = UpdateCrc(EntryCrc, SlideWindow, count);
        return;
    }
    const unsigned char *from = SlideWindow;
    while (count > 0) {
        unsigned room = IoChunk - OutputCount;
        unsigned piece = count < room ? count : room;
        memcpy(OutputBuffer + OutputCount, from, piece);
        OutputCount += piece;
        from += piece;
        count -= piece;
        if (OutputCount == IoChunk)
            FlushOutput();
    }
}

void ReportProgress(int forced, uint32_t bytes)
{
    BytesRead += bytes;
    if (!forced && BytesRead < LastReport + MeterUnitBytes)
        return;
    // Units of 10,240 bytes, cut to the 16 bits of the message's wParam.
    if (SeamSendProgress(CurrentOptions->ownerWindow, (BytesRead / MeterUnitBytes) & 0xffffu) != 0)
        AbortRun(EXTRACT_CANCELLED);
    if (DrainMessageQueue())
        AbortRun(EXTRACT_CANCELLED);
    LastReport = BytesRead;
}

int DrainMessageQueue()
{
    return SeamDrainQueue();
}
