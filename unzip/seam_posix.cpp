// The engine's seam on Linux: POSIX files, code pages 850 (OEM) and 1252 (ANSI) as on a
// German Windows, file names and shown texts written as UTF-8, texts from the compiled
// catalogue. Paths arrive in Windows form; each '\' becomes '/' here.
#include "unzip/seam.h"
#include "unzip/seam_posix.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <signal.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

#include "base/catalogue.h"
#include "unzip/codepages.h"

void (*EngineMessageSink)(const char *text);
void (*PosixNameHook)(void *owner, const char *name);
intptr_t (*PosixProgressHook)(void *owner, unsigned steps);
int (*PosixDrainHook)();

namespace {

// An ANSI path in Windows form as a UTF-8 POSIX path; 0 when it does not fit.
int NativePath(char *dst, size_t size, const char *path)
{
    if (!AnsiToUtf8(dst, size, path))
        return 0;
    for (char *p = dst; *p; p++)
        if (*p == '\\')
            *p = '/';
    return 1;
}

// The archive's one view. Another program may cut the file short while it is mapped; a
// read of a lost page then raises SIGBUS, which OnBusError turns into a failed read.
struct ArchiveView {
    SeamFile file;          // the file viewed since its first view; NoFile: none
    unsigned char *bytes;   // the view mapped now; null: none
    size_t size;
    volatile sig_atomic_t cutShort;
    struct sigaction previous;  // the action for SIGBUS before the file's first view
};
ArchiveView View = {NoFile, nullptr, 0, 0, {}};

// A bus error inside the view: its pages become zeros, so that the read goes on and ends,
// and the file's next view is refused. One elsewhere is not the view's: the previous
// action is put back and takes it when the access repeats.
void OnBusError(int, siginfo_t *info, void *)
{
    unsigned char *at = static_cast<unsigned char *>(info->si_addr);
    if (View.bytes && at >= View.bytes && at < View.bytes + View.size &&
        mmap(View.bytes, View.size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) !=
            MAP_FAILED) {
        View.cutShort = 1;
        return;
    }
    sigaction(SIGBUS, &View.previous, nullptr);
}

void Unmap()
{
    if (View.bytes)
        munmap(View.bytes, View.size);
    View.bytes = nullptr;
    View.size = 0;
}

}  // namespace

const char *SeamText(unsigned id)
{
    const char *text = CatalogueText(id);
    return text ? text : "";
}

void SeamFormatV(char *dst, size_t size, const char *format, va_list args)
{
    if (size == 0)
        return;
    if (vsnprintf(dst, size, format, args) < 0)
        dst[0] = '\0';
}

void SeamShowError(void *, const char *text)
{
    if (EngineMessageSink) {
        EngineMessageSink(text);
        return;
    }
    char line[4 * 1025];
    AnsiToUtf8(line, sizeof line, text);
    fprintf(stderr, "%s\n", line);
}

void SeamWriteError(const char *text)
{
    fputs(text, stderr);
}

void SeamSendName(void *owner, const char *name)
{
    if (PosixNameHook)
        PosixNameHook(owner, name);
}

intptr_t SeamSendProgress(void *owner, unsigned steps)
{
    return PosixProgressHook ? PosixProgressHook(owner, steps) : 0;
}

int SeamDrainQueue()
{
    return PosixDrainHook ? PosixDrainHook() : 0;
}

SeamFile SeamOpenArchive(const char *path)
{
    char native[4 * 260];
    if (!NativePath(native, sizeof native, path))
        return NoFile;
    int fd = open(native, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return NoFile;
    struct stat st;
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        close(fd);
        return NoFile;
    }
    return fd;
}

SeamFile SeamCreateFile(const char *path)
{
    char native[4 * 264];
    if (!NativePath(native, sizeof native, path))
        return NoFile;
    int fd = open(native, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    return fd < 0 ? NoFile : fd;
}

long SeamRead(SeamFile file, void *buffer, unsigned count)
{
    unsigned done = 0;
    while (done < count) {
        ssize_t n = read(file, static_cast<char *>(buffer) + done, count - done);
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += unsigned(n);
    }
    return long(done);
}

long SeamWrite(SeamFile file, const void *buffer, unsigned count)
{
    unsigned done = 0;
    while (done < count) {
        ssize_t n = write(file, static_cast<const char *>(buffer) + done, count - done);
        if (n <= 0)
            return done ? long(done) : -1;
        done += unsigned(n);
    }
    return long(done);
}

long SeamSeek(SeamFile file, long offset, int origin)
{
    int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END;
    off_t position = lseek(file, offset, whence);
    return position < 0 ? -1 : long(position);
}

int SeamViewArchive(SeamFile file, long position, const unsigned char **bytes, unsigned *count)
{
    if (View.file != NoFile && View.file != file)
        return 0;  // one file at a time is viewed
    if (View.cutShort)
        return -1;
    Unmap();
    struct stat st;
    if (position < 0 || fstat(file, &st) != 0 || !S_ISREG(st.st_mode))
        return 0;
    if (View.file == NoFile) {
        struct sigaction action = {};
        action.sa_sigaction = OnBusError;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        if (sigaction(SIGBUS, &action, &View.previous) != 0)
            return 0;
        View.file = file;
    }
    *bytes = nullptr;
    *count = 0;
    if (position >= st.st_size)
        return 1;
    off_t left = st.st_size - position;
    size_t size = left < off_t(SeamViewSize) ? size_t(left) : SeamViewSize;
    void *view = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, file, off_t(position));
    if (view == MAP_FAILED)
        return 0;
    View.bytes = static_cast<unsigned char *>(view);
    View.size = size;
    *bytes = View.bytes;
    *count = unsigned(size);
    return 1;
}

void SeamClose(SeamFile file)
{
    if (file == View.file) {
        Unmap();
        sigaction(SIGBUS, &View.previous, nullptr);
        View.file = NoFile;
        View.cutShort = 0;
    }
    close(file);
}

void SeamDelete(const char *path)
{
    char native[4 * 264];
    if (NativePath(native, sizeof native, path))
        unlink(native);
}

int SeamStampDosTime(SeamFile file, uint16_t dosDate, uint16_t dosTime)
{
    struct tm local = {};
    local.tm_year = 80 + (dosDate >> 9);
    local.tm_mon = ((dosDate >> 5) & 15) - 1;
    local.tm_mday = dosDate & 31;
    local.tm_hour = dosTime >> 11;
    local.tm_min = (dosTime >> 5) & 63;
    local.tm_sec = (dosTime & 31) * 2;
    local.tm_isdst = -1;
    time_t when = mktime(&local);
    if (when == time_t(-1))
        return 0;
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;  // the last-access time is not touched
    times[1].tv_sec = when;
    times[1].tv_nsec = 0;
    return futimens(file, times) == 0;
}

void SeamOemToAnsi(char *text)
{
    OemToAnsiText(text);
}

void SeamAnsiToOem(char *text)
{
    AnsiToOemText(text);
}

int SeamEqualNoCase(const char *a, const char *b)
{
    return AnsiEqualNoCase(a, b);
}

int SeamIsLeadByte(unsigned char, int)
{
    return 0;  // code pages 850 and 1252 have a byte per character
}

unsigned SeamAnsiCodePoint(unsigned char byte)
{
    return AnsiToUnicode(byte);
}

// The system saves the SSE registers where it has enabled their state in XCR0 (read with
// XGETBV, which CPUID's OSXSAVE bit says the system allows).
int SeamSavesVectorRegisters()
{
#if defined(__i386__) || defined(__x86_64__)
    unsigned eax, ebx, ecx, edx;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx) || !(ecx & bit_OSXSAVE))
        return 0;
    uint32_t low, high;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return (low & 2) != 0;  // XCR0 bit 1: the SSE registers
#else
    return 0;
#endif
}
