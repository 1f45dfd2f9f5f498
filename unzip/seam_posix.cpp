// The engine's seam on Linux: POSIX files, code pages 850 (OEM) and 1252 (ANSI) as on a
// German Windows, file names and shown texts written as UTF-8, texts from the compiled
// catalogue. Paths arrive in Windows form; each '\' becomes '/' here.
#include "unzip/seam.h"
#include "unzip/seam_posix.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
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

void SeamClose(SeamFile file)
{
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
