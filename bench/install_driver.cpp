// The benchmark's driver of the whole install, run under Wine: SETUP.EXE of a medium is
// started, its folder dialog given a new install folder, and the time from pressing OK to
// the setup's exit is taken; or a program (cxunzip.exe) is timed from its start to its
// exit. Both print "seconds S"; the install also "ok-at T", the system time of OK in seconds
// since 1970. Exit code 0: done; 1: wrong arguments; 2: the run failed.
//   cx_install_driver install MEDIUM-FOLDER INSTALL-FOLDER RECORD-FILE
//   cx_install_driver run PROGRAM [ARGUMENTS...]
#include <stdio.h>
#include <string.h>

#include <string>

#include "tests/support/driver.h"
#include "tests/support/scenario.h"

namespace {

enum Result { kDone = 0, kUsage = 1, kFailed = 2 };

constexpr DWORD kDialogTimeout = 60000;
constexpr DWORD kInstallTimeout = 900000;  // a large medium under Wine takes a while
constexpr int kFolderField = 101;          // dialog 100's edit field

double Now()
{
    static LARGE_INTEGER frequency;
    if (frequency.QuadPart == 0)
        QueryPerformanceFrequency(&frequency);
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return double(counter.QuadPart) / double(frequency.QuadPart);
}

// The system's clock in seconds since 1970, the clock of the files' stamps on the host,
// so that the benchmark can place the setup's files in time from OK on.
double SystemSeconds()
{
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULONGLONG ticks = (ULONGLONG(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    return double(ticks - 116444736000000000ull) / 1e7;
}

HWND WaitForFolderDialog(const driver::Program &setup)
{
    DWORD start = GetTickCount();
    do {
        for (HWND window : driver::TopLevelWindows(setup.id, "#32770"))
            if (GetDlgItem(window, kFolderField) != nullptr && IsWindowVisible(GetDlgItem(window, IDOK)))
                return window;
        Sleep(20);
    } while (GetTickCount() - start < kDialogTimeout);
    return nullptr;
}

int Install(const std::string &medium, const std::string &folder, const std::string &record)
{
    scenario::ResetProductState();
    SetEnvironmentVariableA("CX_STANDIN_RECORD", record.c_str());
    DeleteFileA(record.c_str());
    std::string mediumFolder = medium + "\\";
    driver::Program setup = driver::Start("\"" + mediumFolder + "SETUP.EXE\" -argv0 C:\\x.zip",
                                          mediumFolder.c_str());
    if (setup.process == nullptr) {
        fprintf(stderr, "SETUP.EXE could not be started\n");
        return kFailed;
    }
    HWND dialog = WaitForFolderDialog(setup);
    if (dialog == nullptr) {
        fprintf(stderr, "the folder dialog did not appear\n");
        driver::Stop(setup);
        return kFailed;
    }
    driver::SetControlText(dialog, kFolderField, folder);
    double start = Now();
    double okAt = SystemSeconds();
    driver::PressButton(dialog, IDOK);
    // The exit ends the wait at once; in between, a box the setup shows is a failure,
    // looked for rarely so that the looking does not slow the setup down.
    bool boxSeen = false;
    DWORD begun = GetTickCount();
    while (WaitForSingleObject(setup.process, 250) == WAIT_TIMEOUT) {
        for (HWND window : driver::TopLevelWindows(setup.id, "#32770"))
            if (driver::IsMessageBoxWindow(window)) {
                driver::MessageBox box = driver::ReadMessageBox(window);
                fprintf(stderr, "SETUP.EXE showed \"%s\"\n", box.text.c_str());
                boxSeen = true;
                driver::PressButton(window, box.buttons.empty() ? IDOK : box.buttons.front());
            }
        if (GetTickCount() - begun > kInstallTimeout) {
            fprintf(stderr, "SETUP.EXE did not end\n");
            break;
        }
    }
    double seconds = Now() - start;
    DWORD code = driver::WaitForExit(setup, 1000);
    driver::Stop(setup);
    bool started = scenario::WaitForFile(record, 5000);
    scenario::ResetProductState();
    if (boxSeen || code != 0 || !started) {
        fprintf(stderr, "the install failed (exit code %lu, main program %s)\n", code,
                started ? "started" : "not started");
        return kFailed;
    }
    printf("seconds %.3f ok-at %.6f\n", seconds, okAt);
    return kDone;
}

int Run(int argc, char **argv)
{
    std::string commandLine = std::string("\"") + argv[0] + "\"";
    for (int i = 1; i < argc; i++)
        commandLine += std::string(" \"") + argv[i] + "\"";
    double start = Now();
    driver::Program program = driver::Start(commandLine);
    if (program.process == nullptr) {
        fprintf(stderr, "%s could not be started\n", argv[0]);
        return kFailed;
    }
    DWORD code = driver::WaitForExit(program, kInstallTimeout);
    double seconds = Now() - start;
    driver::Stop(program);
    if (code != 0) {
        fprintf(stderr, "%s ended with %lu\n", argv[0], code);
        return kFailed;
    }
    printf("seconds %.3f\n", seconds);
    return kDone;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc == 5 && strcmp(argv[1], "install") == 0)
        return Install(argv[2], argv[3], argv[4]);
    if (argc >= 3 && strcmp(argv[1], "run") == 0)
        return Run(argc - 2, argv + 2);
    fprintf(stderr, "usage: cx_install_driver install MEDIUM-FOLDER INSTALL-FOLDER RECORD-FILE\n"
                    "       cx_install_driver run PROGRAM [ARGUMENTS...]\n");
    return kUsage;
}
