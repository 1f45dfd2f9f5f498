// The end of the setup: the extracted main program is put in place and started with
// its /install command line.
#include "setup/setup.h"

#include "folder/dialog/handover.h"
#include "folder/paths/install_folder.h"
#include "base/libc.h"
#include "base/messages.h"
#include "base/text.h"
#include "base/textids.h"

int PlaceMainProgram(HWND owner, const char *folderPrefix, const char *fileName)
{
    char finalName[MAX_PATH];
    char sourceName[MAX_PATH];
    if (!JoinPath(finalName, sizeof finalName, folderPrefix, fileName) || finalName[0] == '\0') {
        ShowMessage(owner, TEXT_CANNOT_OPEN_FOR_WRITE, MB_ICONERROR, finalName);
        return 0;
    }
    CopyText(sourceName, sizeof sourceName, finalName);
    sourceName[lstrlenA(sourceName) - 1] = '_';

    DeleteFileA(finalName);
    if (!MoveFileA(sourceName, finalName)) {
        ShowMessage(owner, TEXT_CANNOT_OPEN_FOR_WRITE, MB_ICONERROR, finalName);
        DeleteFileA(sourceName);
        return 0;
    }
    return 1;
}

namespace {

// The longest command line: a 259-character prefix, the program name, 259 characters of
// hand-off text and the format's own 18 characters fit with room to spare, so the text
// is never cut. A command line that still does not fit is not started at all.
constexpr int kCommandLineSize = 640;

bool Start(const char *commandLine)
{
    return WinExec(commandLine, SW_SHOW) >= 32;
}

}  // namespace

void HandOff()
{
    char commandLine[kCommandLineSize];
    int built = FormatText(commandLine, sizeof commandLine, "\"%s%s\" /install%s /f:\"%s\"",
                           InstallPrefix, MainProgramName, "S", HandOffText);
    ChangeDirectory(InstallDir);  // also the current folder of its drive; a failure is ignored
    RemoveShellExtensionRegistrations();  // the started program registers them anew

    if (built && Start(commandLine))
        return;
    // The program in the current folder, the install folder, by a relative path: the
    // system's search for a bare name looks in SETUP.EXE's own folder first, where
    // another CORVEX32.EXE could lie (a downloads folder) and run with the setup's rights.
    built = FormatText(commandLine, sizeof commandLine, ".\\%s /install%s /f:\"%s\"",
                       MainProgramName, "S", HandOffText);
    if (built && Start(commandLine))
        return;

    char text[MAX_PATH + 32];
    FormatText(text, sizeof text, "Error running %s%s", InstallPrefix, MainProgramName);
    MessageBoxA(nullptr, text, nullptr, MB_OK);
}
