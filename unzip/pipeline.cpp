// The entry pipeline: creates the output file, pulls the entry's data in 28672-byte chunks
// (where the read-ahead buffer holds them, else through InputBuffer, which also takes
// those to be decrypted), writes stored data out in the same chunks or runs Inflate and
// writes OutputBuffer out in them, with the CRC-32, stamps and closes the file and judges
// the CRC. Progress reports and the user's cancellation ride on the reading. Owns the
// entry-level state.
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

// Whether an MS-DOS date and time name a time, as the system's conversion requires
// (DosDateTimeToFileTime refuses the others): an entry whose fields do not keeps the
// time of its writing, as it always has. A time that does is the file's, or its write
// has failed.
bool TakesDosTime(uint16_t dosDate, uint16_t dosTime)
{
    static const unsigned char MonthDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    unsigned years = dosDate >> 9, month = (dosDate >> 5) & 15, day = dosDate & 31;
    if (month - 1 > 11 || day == 0 || (dosTime >> 11) > 23 || ((dosTime >> 5) & 63) > 59 ||
        (dosTime & 31) > 29)
        return false;
    // From 1980 to 2107 a year divisible by 4 is a leap year but 2100.
    bool leap = (years & 3) == 0 && years != 2100 - 1980;
    unsigned lastDay = MonthDays[month - 1] - (month == 2 && !leap);
    return day <= lastDay;
}

// The CRC and the write of `count` bytes of output.
void Emit(const unsigned char *data, unsigned count)
{
    EntryCrc = UpdateCrc(EntryCrc, data, count);
    if (!TestOnly)
        WriteChecked(data, count);
}

// Stored data are written in the chunks they are read in, from where the read left them
// (the read-ahead buffer, mostly): every chunk is a whole 28672 bytes but the last.
void CopyStored()
{
    while (FillInput() != 0) {
        EntryOutputSize += InputCount;
        Emit(InputPos, InputCount);
        InputCount = 0;
    }
}

}  // namespace

uint32_t EntryCrc;
uint32_t EntryOutputSize;
uint32_t RemainingCompressed;
unsigned InputCount;
const unsigned char *InputPos;
char OutputPath[EntryNameSize];

InflateResult DecodeEntryData()
{
    OutputCount = 0;
    InputCount = 0;
    EntryCrc = 0xffffffffu;
    EntryOutputSize = 0;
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
        // A refused stamp leaves the file as the archive does not have it: a failed write.
        if (TakesDosTime(LocalHeader.dosDate, LocalHeader.dosTime) &&
            !SeamStampDosTime(OutputFile, LocalHeader.dosDate, LocalHeader.dosTime)) {
            ShowEngineError(SeamText(TEXT_WRITE_FAILED), EntryName);
            AbortRun(EXTRACT_FAILED);
        }
        SeamClose(OutputFile);
        OutputFile = NoFile;
    }
    return inflateResult;
}

void JudgeEntry(InflateResult inflateResult)
{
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

InflateResult PassOverDeflated()
{
    // No output file is open between entries: FlushWindow takes the window into the CRC.
    OutputCount = 0;
    InputCount = 0;
    EntryCrc = 0xffffffffu;
    EntryOutputSize = 0;
    return Inflate();
}

unsigned FillInput()
{
    if (RemainingCompressed == 0) {
        InputCount = 0;
        return 0;
    }
    unsigned chunk = RemainingCompressed < IoChunk ? unsigned(RemainingCompressed) : IoChunk;
    // Encrypted data are decrypted in InputBuffer; the others are used where they lie.
    if (EntryEncrypted()) {
        ReadArchive(InputBuffer, chunk);
        DecryptBuffer(InputBuffer, chunk);
        InputPos = InputBuffer;
    } else {
        InputPos = ArchiveTake(InputBuffer, chunk);
        if (!InputPos)
            FailToRead();
    }
    ReportProgress(0, chunk);
    RemainingCompressed -= chunk;
    InputCount = chunk;
    return chunk;
}

void FlushOutput()
{
    Emit(OutputBuffer, OutputCount);
    OutputCount = 0;
}

void FlushWindow(unsigned count)
{
    // Where no file is written (a test-only run, an entry passed over), the window goes
    // straight into the CRC: the same bytes in the same order as through OutputBuffer,
    // which stays empty.
    EntryOutputSize += count;
    if (OutputFile == NoFile) {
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
