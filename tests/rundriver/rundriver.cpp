// Runs a setup from its medium and walks it through to its end: every window it shows is
// photographed and answered the way a user installing with the defaults would (OK in a
// dialog; in a message box OK, or else the button that ends the setup), and the command
// line the started main program received is printed from its record.
//   rundriver SETUP-EXE SCREENSHOT-FOLDER RECORD-FILE [ARGUMENTS...]
#include <stdio.h>

#include <set>
#include <string>

#include "driver.h"
#include "scenario.h"

namespace {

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

// The answer a user taking the defaults gives: OK where there is one, else No or Cancel.
int DefaultAnswer(const std::vector<int> &buttons)
{
    for (int preferred : {IDOK, IDNO, IDCANCEL})
        for (int id : buttons)
            if (id == preferred)
                return id;
    return buttons.empty() ? IDCANCEL : buttons.front();
}

void Handle(HWND window)
{
    driver::MessageBox box = driver::ReadMessageBox(window);
    bool isMessageBox = GetDlgItem(window, 0xFFFF) != nullptr;
    printf("%s \"%s\"\n", isMessageBox ? "Message box" : "Window", box.caption.c_str());
    if (isMessageBox)
        printf("  text: %s\n", box.text.c_str());
    Photograph(box.caption);
    if (driver::ClassName(window) != "#32770")
        return;
    // A dialog with a meter is the progress dialog: it ends by itself.
    if (FindWindowExA(window, nullptr, "Meter", nullptr) != nullptr) {
        for (int i = 0; i < 3 && IsWindow(window); i++) {
            Sleep(400);
            if (IsWindowVisible(window))
                Photograph(box.caption + "-progress");
        }
        return;
    }
    int answer = DefaultAnswer(box.buttons);
    printf("  pressing button %d\n", answer);
    driver::PressButton(window, answer);
    driver::WaitForWindowGone(window);
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 4) {
        fprintf(stderr, "usage: rundriver SETUP-EXE SCREENSHOT-FOLDER RECORD-FILE [ARGUMENTS...]\n");
        return 1;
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
    if (setup.process == nullptr)
        return 1;

    std::set<HWND> seen;
    while (WaitForSingleObject(setup.process, 50) == WAIT_TIMEOUT)
        for (HWND window : driver::TopLevelWindows(setup.id, nullptr))
            if (seen.insert(window).second)
                Handle(window);
    DWORD code = driver::WaitForExit(setup);
    Photograph("after-setup");
    printf("SETUP.EXE ended with exit code %lu after %zu window(s).\n", code, seen.size());
    driver::Stop(setup);

    if (scenario::WaitForFile(argv[3], 3000)) {
        std::string record = scenario::ReadFile(argv[3]);
        printf("The main program was started:\n%s", record.c_str());
        return 0;
    }
    printf("The main program was not started.\n");
    return 2;
}
