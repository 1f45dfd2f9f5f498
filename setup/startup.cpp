// The program's entry point in place of the C run-time's start-up code, which would add
// more than SETUP.EXE's own code to its size: it hands WinMain the argument part of the
// command line, as that start-up code does, and ends the process with WinMain's result.
// The program has no static constructors, and the run-time functions it calls live in
// msvcrt.dll, which sets itself up when it is loaded.
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show);

namespace {

// The text after the program's name: a quoted name ends at its closing quote, a bare one
// at the first blank or tab; the blanks and tabs after it are skipped.
char *ArgumentPart(char *line)
{
    char *p = line;
    if (*p == '"') {
        for (p++; *p != '\0' && *p != '"'; p = CharNextA(p)) {
        }
        if (*p == '"')
            p++;
    } else {
        for (; *p != '\0' && *p != ' ' && *p != '\t'; p = CharNextA(p)) {
        }
    }
    while (*p == ' ' || *p == '\t')
        p++;
    return p;
}

}  // namespace

extern "C" void WINAPI SetupStart()
{
    STARTUPINFOA startup;
    startup.cb = sizeof startup;
    GetStartupInfoA(&startup);
    int show = (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : SW_SHOWDEFAULT;
    ExitProcess(UINT(WinMain(GetModuleHandleA(nullptr), nullptr, ArgumentPart(GetCommandLineA()), show)));
}
