// The benchmark's measure of the progress dialog's share of an install, run under Wine:
// the setup's dialog 300 (its real procedure and Meter) receives the reports the engine
// sends for an archive, with the drains after each, and nothing is decoded or written.
// The reports follow the engine's rule: PDM_SETNAME and a PDM_PROGRESS for each entry,
// then a PDM_PROGRESS whenever 10,240 more bytes of entry data were read in chunks of
// 28,672 bytes. "names" and "meter" send only the one kind of report, to split the
// dialog's share between the name's static and the meter; "idle" shows the dialog but
// only drains where the reports would come; "none" shows no window (as cxunzip.exe) and
// only drains. Prints "seconds S meter-paints N name-texts M" (the meter's WM_PAINTs and
// the WM_SETTEXTs of the name's static, counted by subclassing).
//   cx_dialog_replay ARCHIVE dialog|names|meter|idle|none
#include <windows.h>
#include <stdio.h>
#include <string.h>

#include "base/values.h"
#include "transfer/progress.h"

namespace {

constexpr DWORD EngineChunk = 28672;
constexpr DWORD EngineReportBytes = 10240;

WNDPROC MeterProc, NameProc;
unsigned long MeterPaints, NameTexts;

LRESULT CALLBACK CountMeter(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT)
        MeterPaints++;
    return CallWindowProcA(MeterProc, window, message, wParam, lParam);
}

LRESULT CALLBACK CountName(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SETTEXT)
        NameTexts++;
    return CallWindowProcA(NameProc, window, message, wParam, lParam);
}

void Drain()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

DWORD U16(const unsigned char *p)
{
    return DWORD(p[0] | (p[1] << 8));
}

DWORD U32(const unsigned char *p)
{
    return U16(p) | (U16(p + 2) << 16);
}

struct Reporter {
    HWND owner;  // null: no reports, the drains alone
    DWORD read = 0, lastReport = 0;
    void Report()
    {
        if (owner != nullptr)
            SendMessageA(owner, PDM_PROGRESS, (read / EngineReportBytes) & 0xffff, 0);
        Drain();
        lastReport = read;
    }
};

}  // namespace

int main(int argc, char **argv)
{
    const char *mode = argc == 3 ? argv[2] : "";
    bool names = strcmp(mode, "dialog") == 0 || strcmp(mode, "names") == 0;
    bool progress = strcmp(mode, "dialog") == 0 || strcmp(mode, "meter") == 0;
    bool shown = names || progress || strcmp(mode, "idle") == 0;
    if (!shown && strcmp(mode, "none") != 0) {
        fprintf(stderr, "usage: cx_dialog_replay ARCHIVE dialog|names|meter|idle|none\n");
        return 1;
    }
    HANDLE file = CreateFileA(argv[1], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    DWORD size = GetFileSize(file, nullptr);
    HANDLE section = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    const unsigned char *archive =
        section ? static_cast<const unsigned char *>(MapViewOfFile(section, FILE_MAP_READ, 0, 0, 0)) : nullptr;
    if (archive == nullptr) {
        fprintf(stderr, "cannot map %s\n", argv[1]);
        return 1;
    }

    SetupInstance = GetModuleHandleA(nullptr);
    LoadStringA(SetupInstance, 1021, SetupCaption, sizeof SetupCaption);
    RegisterMeterClass(SetupInstance);
    if (shown) {
        // As the work phase shows it, with the range of an archive this size.
        ProgressDialog = CreateDialogA(SetupInstance, MAKEINTRESOURCEA(IDD_PROGRESS), nullptr,
                                       ProgressDialogProc);
        ShowWindow(ProgressDialog, SW_SHOW);
        UpdateWindow(ProgressDialog);
        HWND meter = GetDlgItem(ProgressDialog, IDC_PROGRESS_METER);
        HWND name = GetDlgItem(ProgressDialog, IDC_PROGRESS_NAME);
        MeterProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(meter, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CountMeter)));
        NameProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(name, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CountName)));
        SendMessageA(meter, MTR_SETPOS, 0, 0);
        SendMessageA(meter, MTR_SETRANGE, (size >> 10) / 10, 0);
        Drain();
    }

    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    Reporter reporter{progress ? ProgressDialog : nullptr};
    DWORD at = 0;
    while (size - at >= 30 && U32(archive + at) == 0x04034b50) {
        const unsigned char *h = archive + at;
        DWORD compressed = U32(h + 18), nameLength = U16(h + 26);
        DWORD skip = 30 + nameLength + U16(h + 28);
        if (size - at < skip || size - at - skip < compressed)
            break;
        // The name as the engine shows it: its last component.
        char name[360];
        DWORD from = 0;
        for (DWORD i = 0; i < nameLength; i++)
            if (h[30 + i] == '/' || h[30 + i] == '\\')
                from = i + 1;
        DWORD length = nameLength - from < sizeof name - 1 ? nameLength - from : sizeof name - 1;
        memcpy(name, h + 30 + from, length);
        name[length] = '\0';
        if (names)
            SendMessageA(ProgressDialog, PDM_SETNAME, 0, reinterpret_cast<LPARAM>(name));
        reporter.Report();
        for (DWORD done = 0; done < compressed; done += EngineChunk) {
            reporter.read += compressed - done < EngineChunk ? compressed - done : EngineChunk;
            if (reporter.read >= reporter.lastReport + EngineReportBytes)
                reporter.Report();
        }
        at += skip + compressed;
    }
    QueryPerformanceCounter(&end);
    if (ProgressDialog != nullptr)
        DestroyWindow(ProgressDialog);
    printf("seconds %.3f meter-paints %lu name-texts %lu\n",
           double(end.QuadPart - start.QuadPart) / double(frequency.QuadPart), MeterPaints, NameTexts);
    return 0;
}
