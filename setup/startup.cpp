// The program's entry point in place of the C run-time's start-up code: SETUP.EXE links no
// run-time library (see base/runtime.cpp). It hands WinMain the argument part of the
// command line and the show command as that start-up code does, and ends the process
// with WinMain's result. The program has no static constructors.
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show);

namespace {

// The text after the program's name, by the run-time's rules: a quoted name ends at its
// closing quote (whatever follows it), a bare one at the first byte up to the blank
// (control characters included); every such byte after it is skipped. A double-byte
// character's trail byte is never a quote or a byte up to the blank, so the bytes are
// read one by one.
char *ArgumentPart(char *line)
{
    unsigned char *p = reinterpret_cast<unsigned char *>(line);
    if (*p == '"') {
        for (p++; *p != '\0' && *p != '"'; p++) {
        }
        if (*p == '"')
            p++;
    } else {
        while (*p > ' ')
            p++;
    }
    while (*p != '\0' && *p <= ' ')
        p++;
    return reinterpret_cast<char *>(p);
}

}  // namespace

extern "C" void WINAPI SetupStart()
{
    STARTUPINFOA startup;
    startup.cb = sizeof startup;
    startup.dwFlags = 0;
    GetStartupInfoA(&startup);
    int show = (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : SW_SHOWDEFAULT;
    ExitProcess(UINT(WinMain(GetModuleHandleA(nullptr), nullptr, ArgumentPart(GetCommandLineA()), show)));
}
