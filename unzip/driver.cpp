// The extraction driver: ExtractArchive, one run at a time, with the run's buffers, the
// archive name and file, the password in force, the abort and the clean-up every run
// ends with. Owns the run state declared in engine.h.
#include "unzip/engine.h"

#include <string.h>

#include "base/textids.h"

namespace {

// The build's default password; an empty setting means none.
const char DefaultPasswordText[] = CX_DEFAULT_PASSWORD;

// Where AbortRun resumes: inside ExtractArchive, which then cleans up. Only plain data
// live between it and the abort, so jumping over the frames in between loses nothing.
// The compiler's own jump (five words: frame, resume address, stack) needs no C library;
// it always resumes with 1, so the abort's code travels in AbortCode.
void *AbortPoint[5];
int AbortCode;

// The caller's password copy in force, released when a later caller's replaces it.
char *PasswordCopy;

// Copies archivePath into ArchiveName, with ".ZIP" when the path has no dot at all.
// Returns 0 when the result does not fit; a cut name would open another file.
int MakeArchiveName(const char *path)
{
    size_t length = strlen(path);
    int hasDot = memchr(path, '.', length) != nullptr;
    size_t needed = length + (hasDot ? 0 : 4) + 1;
    size_t shown = length < ArchiveNameSize - 1 ? length : ArchiveNameSize - 1;
    memcpy(ArchiveName, path, shown);
    ArchiveName[shown] = '\0';
    if (needed > ArchiveNameSize)
        return 0;
    if (!hasDot)
        memcpy(ArchiveName + length, ".ZIP", 5);
    return 1;
}

void FailToOpen()
{
    SeamAnsiToOem(ArchiveName);
    ShowEngineError(SeamText(TEXT_CANNOT_OPEN_INPUT), ArchiveName);
    AbortRun(EXTRACT_FAILED);
}

void OpenArchive(int nameFits)
{
    if (!nameFits)
        FailToOpen();
    ArchiveFile = SeamOpenArchive(ArchiveName);
    if (ArchiveFile == NoFile)
        FailToOpen();
    AttachArchive(0, true);
    // A start beyond the positions a 32-bit seek reaches lies past any readable end.
    if (CurrentOptions->startOffset > 0x7fffffffu)
        ArchiveSeek(0, 2);
    else
        ArchiveSeek(long(CurrentOptions->startOffset), 0);
}

// The window (zero-filled) and, only once it is there, InputBuffer and OutputBuffer;
// false when one of them is missing. ReleaseRunBuffers releases what was allocated.
bool AllocateRunBuffers()
{
    SlideWindow = static_cast<unsigned char *>(SeamAlloc(SlideWindowSize));
    if (SlideWindow) {
        memset(SlideWindow, 0, SlideWindowSize);
        InputBuffer = static_cast<unsigned char *>(SeamAlloc(IoBufferSize));
        OutputBuffer = static_cast<unsigned char *>(SeamAlloc(IoBufferSize));
    }
    return SlideWindow && InputBuffer && OutputBuffer;
}

// Also the decoder's tables that an abort left behind.
void ReleaseRunBuffers()
{
    ReleaseBlockTables();
    SeamFree(SlideWindow);
    SeamFree(InputBuffer);
    SeamFree(OutputBuffer);
    SlideWindow = InputBuffer = OutputBuffer = nullptr;
}

void Run(int nameFits)
{
    if (!AllocateRunBuffers()) {
        ShowEngineError(SeamText(TEXT_OUT_OF_MEMORY));
        AbortRun(EXTRACT_FAILED);
    }

    if (CurrentOptions->hasPassword) {
        const char *password = CurrentOptions->password ? CurrentOptions->password : "";
        size_t size = strlen(password) + 1;
        char *copy = static_cast<char *>(SeamAlloc(size));
        if (!copy) {
            ShowEngineError(SeamText(TEXT_OUT_OF_MEMORY));
            AbortRun(EXTRACT_FAILED);
        }
        memcpy(copy, password, size);
        SeamFree(PasswordCopy);
        PasswordCopy = copy;
        CurrentPassword = copy;
    }

    OpenArchive(nameFits);
    WalkArchive();
    SeamClose(ArchiveFile);
    ArchiveFile = NoFile;
}

void CleanUp()
{
    if (ArchiveFile != NoFile) {
        SeamClose(ArchiveFile);
        ArchiveFile = NoFile;
    }
    if (OutputFile != NoFile) {
        SeamClose(OutputFile);
        OutputFile = NoFile;
        SeamDelete(OutputPath);
    }
    ReleaseRunBuffers();
    Busy = 0;
}

}  // namespace

int Busy;
ExtractOptions *CurrentOptions;
int TestOnly;
char ArchiveName[ArchiveNameSize];
SeamFile ArchiveFile = NoFile;
SeamFile OutputFile = NoFile;
unsigned char *SlideWindow;
unsigned char *InputBuffer;
unsigned char *OutputBuffer;
uint32_t BytesRead;
uint32_t LastReport;
const char *const DefaultPassword = DefaultPasswordText[0] ? DefaultPasswordText : nullptr;
const char *CurrentPassword = DefaultPassword;
char MessageBuffer[MessageBufferSize];
void (*EntryDecodedHook)(const char *, unsigned, uint32_t, uint32_t, InflateResult);

bool DamageReported()
{
    return CurrentOptions->reportCrcErrors == 1;
}

void ShowEngineError(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    SeamFormatV(MessageBuffer, sizeof MessageBuffer, format ? format : "", args);
    va_end(args);
    SeamShowError(CurrentOptions->ownerWindow, MessageBuffer);
}

void AbortRun(int code)
{
    AbortCode = code;
    __builtin_longjmp(AbortPoint, 1);
}

int ExtractArchive(ExtractOptions *options)
{
    if (Busy)
        return 0;
    Busy = 1;
    ArchiveFile = NoFile;
    OutputFile = NoFile;
    CurrentOptions = options;
    TestOnly = options->outputFolder == nullptr;
    static int nameFits;
    nameFits = MakeArchiveName(options->archivePath ? options->archivePath : "");
    BytesRead = 0;
    LastReport = 0;
    SlideWindow = InputBuffer = OutputBuffer = nullptr;

    if (__builtin_setjmp(AbortPoint) == 0)
        Run(nameFits);
    else
        CurrentOptions->resultCode = AbortCode;
    CleanUp();
    return 1;
}

InflateResult InflateData(SeamFile data, uint32_t size, SeamFile output,
                          const unsigned char *window, uint32_t *crc)
{
    static ExtractOptions options;  // no owner window, nothing reported
    if (Busy)
        return InflateNotRun;
    Busy = 1;
    CurrentOptions = &options;
    TestOnly = output == NoFile;
    ArchiveFile = data;
    AttachArchive(0, false);  // positions count from where the data stand
    OutputFile = output;
    static InflateResult result;  // set on both sides of the abort point
    result = InflateNotRun;
    if (AllocateRunBuffers()) {
        if (window)
            memcpy(SlideWindow, window, 32768);
        RemainingCompressed = size;
        InputCount = 0;
        ForgetEntry();
        EntryCrc = 0xffffffffu;
        if (__builtin_setjmp(AbortPoint) == 0) {
            result = Inflate();
            FlushOutput();
        } else {
            result = InflateNotRun;
        }
        *crc = ~EntryCrc;
    }
    ReleaseRunBuffers();
    ArchiveFile = OutputFile = NoFile;
    Busy = 0;
    return result;
}
