// Runs a setup from its medium and walks it through to its end: every window it shows is
// photographed and answered the way a user installing with the defaults would (OK in a
// dialog; in a message box OK, or else the button that ends the setup), and the command
// line the started main program received is printed from its record.
//   rundriver SETUP-EXE SCREENSHOT-FOLDER RECORD-FILE [ARGUMENTS...]
// Exit code: 0 the main program was started; 1 wrong arguments; 2 the setup ended without
// starting the main program; 3 the setup could not be started.
#include <stdio.h>

#include <set>
#include <string>

#include "base/names.h"
#include "tests/support/driver.h"
#include "tests/support/scenario.h"

namespace {

enum RunResult { kMainProgramStarted = 0, kUsage = 1, kEndedWithoutMainProgram = 2, kNotStarted = 3 };

int shots;

void Photograph(const std::string &what)
{
    char name[32];
    snprintf(name, sizeof name, "%02d-", ++shots);
    std::string safe;
    for (char c : what)
        safe += isalnum(static_cast<unsigned char>(c)) ? c : '-';
    printf("  screenshot %s\n", driver::Screenshot(name + safe.substr(0, 40)).c_str());
}

// The setup's thread is held still while a window of it is photographed, so that a
// window that lives only for a moment (the progress dialog of a small medium) is taken
// whole.
void PhotographStill(const driver::Program &setup, const std::string &what)
{
    SuspendThread(setup.thread);
    Photograph(what);
    ResumeThread(setup.thread);
}

void Handle(const driver::Program &setup, HWND window)
{
    // Read while the setup runs: reading a window's text needs its thread.
    driver::MessageBox box = driver::ReadMessageBox(window);
    // A message box's text is the static 0xFFFF beside its icon 0x440 (a dialog's label
    // may have the id 0xFFFF too).
    bool isMessageBox = GetDlgItem(window, 0xFFFF) != nullptr && GetDlgItem(window, 0x440) != nullptr;
    bool isProgress = FindWindowExA(window, nullptr, METER_CLASS_NAME, nullptr) != nullptr;
    printf("%s \"%s\"\n", isMessageBox ? "Message box" : "Window", box.caption.c_str());
    if (isMessageBox)
        printf("  text: %s\n", box.text.c_str());
    if (!isProgress)
        Sleep(300);  // its controls are painted before the picture is taken
    PhotographStill(setup, box.caption);
    if (driver::ClassName(window) != "#32770")
        return;
    // The progress dialog ends by itself: a few more pictures while it works.
    if (isProgress) {
        for (int i = 0; i < 3; i++) {
            Sleep(15);
            if (!IsWindow(window) || !IsWindowVisible(window))
                break;
            PhotographStill(setup, box.caption + "-progress");
        }
        return;
    }
    int answer = driver::DefaultAnswer(box.buttons);
    printf("  pressing button %d\n", answer);
    driver::PressButton(window, answer);
    // A dialog may stay open under the box its button brings up: the walk goes on with
    // whatever appears next.
    for (int waited = 0; waited < 500 && IsWindow(window); waited += 10)
        Sleep(10);
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 4) {
        fprintf(stderr, "usage: rundriver SETUP-EXE SCREENSHOT-FOLDER RECORD-FILE [ARGUMENTS...]\n");
        return kUsage;
    }
    SetEnvironmentVariableA("CX_SCREENSHOTS", argv[2]);
    SetEnvironmentVariableA("CX_STANDIN_RECORD", argv[3]);
    DeleteFileA(argv[3]);
    std::string commandLine = std::string("\"") + argv[1] + "\"";
    for (int i = 4; i < argc; i++)
        commandLine += std::string(" ") + argv[i];

    std::string folder = argv[1];
    folder.erase(folder.find_last_of("\\/") + 1);
    printf("Starting %s\n", commandLine.c_str());
    driver::Program setup = driver::Start(commandLine, folder.c_str());
    if (setup.process == nullptr) {
        printf("%s could not be started.\n", argv[1]);
        return kNotStarted;
    }

    std::set<HWND> seen;
    // Looked at every millisecond: a window of a small medium may be gone within a few.
    while (WaitForSingleObject(setup.process, 1) == WAIT_TIMEOUT)
        for (HWND window : driver::TopLevelWindows(setup.id, nullptr))
            if (seen.insert(window).second)
                Handle(setup, window);
    DWORD code = driver::WaitForExit(setup);
    Photograph("after-setup");
    printf("SETUP.EXE ended with exit code %lu after %zu window(s).\n", code, seen.size());
    driver::Stop(setup);

    if (scenario::WaitForFile(argv[3], 3000)) {
        std::string record = scenario::ReadFile(argv[3]);
        printf("The main program was started:\n%s", record.c_str());
        return kMainProgramStarted;
    }
    printf("The main program was not started.\n");
    return kEndedWithoutMainProgram;
}
