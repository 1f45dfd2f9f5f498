// Stand-in of the main program CORVEX32.EXE. Started with "/window CLASS" it owns a
// top-level window of that class (as a running Corvex does) until the window is closed.
// Started in any other way (the setup's hand-off) it writes its command line and current
// folder to the file named by CX_STANDIN_RECORD and ends.
#include "tests/standins/standin.h"

#include <stdio.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR arguments, int)
{
    char windowClass[64];
    if (ArgumentValue(arguments, "/window", windowClass, sizeof windowClass))
        return RunWindow(windowClass, "Corvex", nullptr);

    char recordPath[MAX_PATH];
    DWORD length = GetEnvironmentVariableA("CX_STANDIN_RECORD", recordPath, sizeof recordPath);
    if (length == 0 || length >= sizeof recordPath)
        return 0;
    char folder[MAX_PATH] = "";
    GetCurrentDirectoryA(sizeof folder, folder);
    const char *commandLine = GetCommandLineA();
    static char record[4096];
    snprintf(record, sizeof record, "commandline=%s\r\nfolder=%s\r\n", commandLine, folder);
    WriteRecord(recordPath, record);
    return 0;
}
