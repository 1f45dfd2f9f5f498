// The engine's seam on Windows: the setup's texts, message boxes without a caption, the
// progress dialog's two messages, the queue drain with CancelFlag, the 16-bit style file
// calls, the DOS-time stamp, the OEM/ANSI conversions and the lead bytes of the system.
#include "unzip/seam.h"

#include <windows.h>

#include "base/messages.h"
#include "base/progress_messages.h"
#include "base/queue.h"
#include "base/text.h"
#include "base/values.h"

void (*EngineMessageSink)(const char *text);

const char *SeamText(unsigned id)
{
    return LoadMessage(id);
}

void SeamFormatV(char *dst, size_t size, const char *format, va_list args)
{
    FormatTextV(dst, size, format, args);
}

void SeamShowError(void *owner, const char *text)
{
    if (EngineMessageSink) {
        EngineMessageSink(text);
        return;
    }
    MessageBoxA(static_cast<HWND>(owner), text, nullptr, MB_OK | MB_ICONERROR);
}

// A GUI process has a standard error handle only when its starter gave it one. The
// engine's one text is a short line; a longer one would be cut at 127 bytes.
void SeamWriteError(const char *text)
{
    char line[128];
    DWORD length = 0;
    for (; *text != '\0' && length + 2 < sizeof line; text++) {
        if (*text == '\n')
            line[length++] = '\r';
        line[length++] = *text;
    }
    HANDLE stream = GetStdHandle(STD_ERROR_HANDLE);
    DWORD written;
    if (stream != nullptr && stream != INVALID_HANDLE_VALUE)
        WriteFile(stream, line, length, &written, nullptr);
}

void SeamSendName(void *owner, const char *name)
{
    SendMessageA(static_cast<HWND>(owner), PDM_SETNAME, 0, reinterpret_cast<LPARAM>(name));
}

intptr_t SeamSendProgress(void *owner, unsigned steps)
{
    return SendMessageA(static_cast<HWND>(owner), PDM_PROGRESS, WPARAM(steps & 0xffff), 0);
}

int SeamDrainQueue()
{
    DispatchWaitingMessages();
    return CancelFlag;
}

SeamFile SeamOpenArchive(const char *path)
{
    return _lopen(path, OF_READ | OF_SHARE_DENY_WRITE);
}

SeamFile SeamCreateFile(const char *path)
{
    return _lcreat(path, 0);
}

long SeamRead(SeamFile file, void *buffer, unsigned count)
{
    UINT n = _lread(file, buffer, count);
    return n == UINT(HFILE_ERROR) ? -1 : long(n);
}

long SeamWrite(SeamFile file, const void *buffer, unsigned count)
{
    UINT n = _lwrite(file, static_cast<LPCCH>(buffer), count);
    return n == UINT(HFILE_ERROR) ? -1 : long(n);
}

long SeamSeek(SeamFile file, long offset, int origin)
{
    LONG position = _llseek(file, offset, origin);
    return position == LONG(HFILE_ERROR) ? -1 : long(position);
}

int SeamViewArchive(SeamFile, long, const unsigned char **, unsigned *)
{
    // The setup reads its archive: it runs from removable media, and a page lost under a
    // view (a disc taken out) would end the program where a failed read is text 1037.
    return 0;
}

void SeamClose(SeamFile file)
{
    _lclose(file);
}

void SeamDelete(const char *path)
{
    DeleteFileA(path);
}

int SeamStampDosTime(SeamFile file, uint16_t dosDate, uint16_t dosTime)
{
    FILETIME local, utc;
    return DosDateTimeToFileTime(dosDate, dosTime, &local) && LocalFileTimeToFileTime(&local, &utc) &&
           SetFileTime(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(file)), nullptr, nullptr, &utc);
}

void SeamOemToAnsi(char *text)
{
    OemToCharA(text, text);
}

void SeamAnsiToOem(char *text)
{
    CharToOemA(text, text);
}

int SeamEqualNoCase(const char *a, const char *b)
{
    return lstrcmpiA(a, b) == 0;
}

namespace {

// The lead bytes of the OEM and the ANSI code page, from the system's description of
// each, asked once: every byte of a name is tested several times over. Where the system
// gives no description, it is asked byte by byte.
struct LeadByteTable {
    int known;  // 0: not asked yet; 1: `lead` holds the code page's; -1: ask byte by byte
    unsigned char lead[256];
};
LeadByteTable LeadBytes[2];

}  // namespace

int SeamIsLeadByte(unsigned char byte, int ansi)
{
    LeadByteTable &table = LeadBytes[ansi != 0];
    if (table.known == 0) {
        CPINFO info;
        table.known = -1;
        if (GetCPInfo(ansi ? CP_ACP : CP_OEMCP, &info)) {
            // Ranges of two bytes each, up to a pair of zeros.
            for (unsigned i = 0; i + 1 < MAX_LEADBYTES && info.LeadByte[i] != 0; i += 2)
                for (unsigned b = info.LeadByte[i]; b <= info.LeadByte[i + 1]; b++)
                    table.lead[b] = 1;
            table.known = 1;
        }
    }
    if (table.known > 0)
        return table.lead[byte];
    return IsDBCSLeadByteEx(ansi ? GetACP() : GetOEMCP(), byte) != 0;
}

unsigned SeamAnsiCodePoint(unsigned char byte)
{
    WCHAR wide = 0;
    char text = char(byte);
    if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, &text, 1, &wide, 1) != 1)
        return 0;
    return wide;
}

// IsProcessorFeaturePresent is missing from Windows 95: fetched, not imported. The system
// reports SSE2 only where it saves the SSE registers (NT 4 knows nothing of it).
int SeamSavesVectorRegisters()
{
    typedef BOOL(WINAPI * FeatureQuery)(DWORD);
    HMODULE kernel = GetModuleHandleA("KERNEL32.DLL");
    FARPROC query = kernel ? GetProcAddress(kernel, "IsProcessorFeaturePresent") : nullptr;
    return query && reinterpret_cast<FeatureQuery>(reinterpret_cast<void *>(query))(
                        PF_XMMI64_INSTRUCTIONS_AVAILABLE);
}
