// One lane of the fault campaign, in a Wine prefix of its own: runs the real SETUP.EXE of
// a medium once for each line of a plan, with the fault library failing the one call the
// line names, drives it as a user taking the defaults, and judges the run.
//   faultlane MEDIUM LIBRARY STUB WORK PLAN RESULTS
// MEDIUM the medium's folder, LIBRARY the fault library, STUB the built stub library,
// WORK a folder for the runs' logs (not on C:). PLAN holds lines "INDEX NAME N" (tab
// separated; NAME "-": nothing fails); a line "INDEX NAME N handled|failed DETAIL BOXES"
// is appended to RESULTS for each.
// Exit code: 0 every line was run; 1 wrong arguments or files.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "folder/dialog/handover.h"
#include "setup/probes.h"
#include "tests/faults/inject.h"
#include "tests/faults/installed.h"
#include "tests/faults/snapshot.h"
#include "tests/faults/texts.h"
#include "tests/support/driver.h"
#include "tests/support/scenario.h"

namespace {

constexpr int kFolderDialogField = 101;    // dialog 100's folder field
constexpr int kMessageBoxIcon = 0x440;     // the icon control of the system's message box
constexpr DWORD kRunBound = 60000;          // a run that takes longer hangs
constexpr DWORD kSettle = 1500;             // dialog 100 left open this long after a box
constexpr DWORD kRecordWait = 10000;        // for the started main program's record
constexpr int kFolderAttempts = 3;          // OK presses before the user gives up

struct Settings {
    std::string medium, library, stub, work;
};

struct Run {
    std::string index, name, call;
};

struct Outcome {
    bool handled = true;
    std::string detail;
    std::vector<std::string> boxes;
    std::string installDir;  // the folder dialog 100 proposed, ending in '\'
    bool htmlHelpDialog = false;  // dialog 400 was shown
};

void Fault(Outcome &outcome, const std::string &detail)
{
    if (!outcome.handled)
        return;  // the first fault found names the run
    outcome.handled = false;
    outcome.detail = detail;
}

// A message box has its text 0xFFFF beside its icon 0x440, which it has also when it
// shows none; dialog 400's label has the id 0xFFFF too, but no such icon.
bool IsBox(HWND window)
{
    return driver::IsMessageBoxWindow(window) && GetDlgItem(window, kMessageBoxIcon) != nullptr;
}

std::string WithSeparator(std::string folder)
{
    if (!folder.empty() && folder.back() != '\\')
        folder += '\\';
    return folder;
}

// Walks the setup through its windows until it ends or the bound is over. Returns false
// on a hang (the setup is then ended).
bool Drive(driver::Program &setup, Outcome &outcome)
{
    std::set<HWND> answered;
    int folderPresses = 0;
    DWORD lastAction = GetTickCount();
    DWORD start = GetTickCount();
    while (WaitForSingleObject(setup.process, 5) == WAIT_TIMEOUT) {
        if (GetTickCount() - start > kRunBound)
            return false;
        bool boxOpen = false;
        for (HWND window : driver::TopLevelWindows(setup.id, "#32770")) {
            if (!IsBox(window) || answered.count(window))
                continue;
            driver::MessageBox box = driver::ReadMessageBox(window);
            if (box.buttons.empty()) {  // its buttons are not made yet
                boxOpen = true;
                continue;
            }
            outcome.boxes.push_back(box.text);
            driver::PressButton(window, driver::DefaultAnswer(box.buttons));
            answered.insert(window);
            lastAction = GetTickCount();
        }
        for (HWND window : driver::TopLevelWindows(setup.id, "#32770")) {
            if (IsBox(window) && !answered.count(window))
                boxOpen = true;
        }
        if (boxOpen)
            continue;
        for (HWND window : driver::TopLevelWindows(setup.id, "#32770")) {
            if (IsBox(window) || FindWindowExA(window, nullptr, "Meter", nullptr) != nullptr)
                continue;  // a box already answered and going, or the progress dialog
            HWND ok = GetDlgItem(window, IDOK);
            if (ok == nullptr || !IsWindowVisible(ok) || !IsWindowEnabled(window))
                continue;
            bool folderDialog = GetDlgItem(window, kFolderDialogField) != nullptr;
            if (GetDlgItem(window, IDC_HTMLHELP_WEB) != nullptr)
                outcome.htmlHelpDialog = true;
            // Dialog 100 at once; again (the refusal's box answered, the dialog left open)
            // after a pause; a user gives up after a few tries. Other dialogs get OK.
            DWORD pause = folderPresses == 0 || !folderDialog ? 0 : kSettle;
            if (GetTickCount() - lastAction < pause || (answered.count(window) && !folderDialog))
                continue;
            if (folderDialog && folderPresses == 0)
                outcome.installDir = WithSeparator(driver::ControlText(window, kFolderDialogField));
            int button = folderDialog && folderPresses >= kFolderAttempts ? IDCANCEL : IDOK;
            driver::PressButton(window, button);
            if (folderDialog)
                folderPresses++;
            answered.insert(window);
            lastAction = GetTickCount();
        }
    }
    return true;
}

// What the fault library logged: whether the call to fail was reached, and whether a
// start of a program succeeded.
struct LogFacts {
    bool failed = false;
    bool programStarted = false;
};

LogFacts ReadLog(const std::string &path)
{
    LogFacts facts;
    std::istringstream lines(scenario::ReadFile(path));
    std::string line;
    while (std::getline(lines, line)) {
        if (line.compare(0, 5, "fail\t") == 0)
            facts.failed = true;
        if (line.compare(0, 15, "result\tWinExec\t") == 0 && atol(line.c_str() + 15) > 31)
            facts.programStarted = true;
    }
    return facts;
}

// The medium's files, bytes and stamps, to see that a run left them alone.
std::string MediumState(const std::string &medium)
{
    std::string state;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((medium + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return state;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;  // "." and ".." change with their neighbours
        char stamp[32];
        snprintf(stamp, sizeof stamp, "%08lx%08lx", found.ftLastWriteTime.dwHighDateTime,
                 found.ftLastWriteTime.dwLowDateTime);
        state += std::string(found.cFileName) + " " + stamp + "\n" + scenario::ReadFile(medium + found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return state;
}

// Whether a run's install folder may be removed after it: a folder of its own on the
// prefix's drive C:, never a drive's root, the Windows folder or the profiles (drive Z:
// is the host's file system).
bool MayRemove(const std::string &folder)
{
    std::string upper = folder;
    CharUpperBuffA(&upper[0], DWORD(upper.size()));
    if (upper.compare(0, 3, "C:\\") != 0 || upper.size() <= 3)
        return false;
    for (const char *kept : {"C:\\USERS\\", "C:\\PROGRAMDATA\\", "C:\\PROGRAM FILES\\"})
        if (upper == kept)
            return false;
    return upper.compare(0, 11, "C:\\WINDOWS\\") != 0;
}

// The keys a default install may write: the administrator probe's under
// HKEY_CLASSES_ROOT "CLSID" (HKLM\Software\Classes, merged with HKCU\Software\Classes)
// and the switch of the shell extension. The registrations it removes are not there to
// begin with.
std::vector<std::string> AllowedKeys()
{
    std::string probe = std::string("SOFTWARE\\Classes\\CLSID\\") + AdminProbeKey;
    return {"HKLM\\" + probe, "HKCU\\" + probe, std::string("HKCU\\") + ShellExtensionSwitchKey};
}

Outcome Judge(const Settings &settings, const Run &run, const std::string &mediumBefore)
{
    Outcome outcome;
    std::string log = settings.work + "run-" + run.index + ".log";
    std::string record = settings.work + "record-" + run.index + ".txt";
    DeleteFileA(log.c_str());
    DeleteFileA(record.c_str());
    scenario::ResetProductState();
    faults::Snapshot before = faults::TakeSnapshot(settings.work);
    if (run.name == "-")
        printf("compared after each run: %zu files and folders of C:, %zu registry keys\n", before.files.size(),
               before.keys.size());

    SetEnvironmentVariableA("CX_FAULT_LOG", log.c_str());
    SetEnvironmentVariableA("CX_FAULT_TARGET", run.name == "-" ? nullptr : (run.name + " " + run.call).c_str());
    SetEnvironmentVariableA("CX_STANDIN_RECORD", record.c_str());
    std::string error;
    driver::Program setup = faults::StartWithLibrary(
        "\"" + settings.medium + "SETUP.EXE\" -argv0 C:\\Downloads\\corvex.zip", settings.medium, settings.library,
        &error);
    SetEnvironmentVariableA("CX_FAULT_TARGET", nullptr);
    if (setup.process == nullptr) {
        Fault(outcome, "SETUP.EXE could not be run with the fault library: " + error);
        return outcome;
    }
    bool ended = Drive(setup, outcome);
    DWORD code = 0;
    if (!ended) {
        TerminateProcess(setup.process, 1);
        WaitForSingleObject(setup.process, 5000);
        Fault(outcome, "SETUP.EXE did not end within the bound");
    } else if (GetExitCodeProcess(setup.process, &code) && code != 0) {
        char text[64];
        snprintf(text, sizeof text, "SETUP.EXE ended with exit code 0x%08lx", code);
        Fault(outcome, text);
    }
    driver::Stop(setup);

    LogFacts facts = ReadLog(log);
    if (run.name != "-" && !facts.failed)
        Fault(outcome, "the call to fail was not reached");
    bool started = facts.programStarted ? scenario::WaitForFile(record, kRecordWait) : scenario::Exists(record);

    for (const std::string &text : outcome.boxes)
        if (!faults::KnownBoxText(text))
            Fault(outcome, "a box showed a text of its own: \"" + text + "\"");
    // Before dialog 100 there is no install folder: nothing may be written at all.
    const std::string &installDir = outcome.installDir;
    std::vector<std::string> allowedFolders;
    if (!installDir.empty())
        allowedFolders.push_back(installDir);
    faults::Snapshot after = faults::TakeSnapshot(settings.work);
    std::vector<std::string> changes = faults::Changes(before, after, allowedFolders, AllowedKeys());
    if (!before.whole || !after.whole)
        Fault(outcome, "the registry could not be saved for the comparison");
    else if (!changes.empty())
        Fault(outcome, "outside the install folder: " + changes.front());
    if (MediumState(settings.medium) != mediumBefore)
        Fault(outcome, "the medium was changed");
    if (started && installDir.empty()) {
        Fault(outcome, "the main program was started without dialog 100");
    } else if (started) {
        std::string missing = faults::CheckInstalled(installDir, settings.medium, settings.stub);
        if (!missing.empty())
            Fault(outcome, "the main program was started, but " + missing);
    } else if (!installDir.empty() && scenario::Exists(installDir)) {
        // Something was installed: the install is incomplete, and the user must hear so.
        if (outcome.boxes.empty() || !faults::IsFailureEnd(outcome.boxes.back()))
            Fault(outcome, "the install is incomplete, and the setup did not end with text 1006");
    } else if (outcome.boxes.empty() && !outcome.htmlHelpDialog) {
        // Refused before anything was written: a refusal of its own (the rights, the
        // File Manager add-on, dialog 400) is enough, but silence is not.
        Fault(outcome, "the setup ended without installing and without saying why");
    }
    if (MayRemove(installDir))
        scenario::DeleteTree(installDir);
    else if (!installDir.empty())
        Fault(outcome, "the proposed folder " + installDir + " is no folder of its own on drive C:");
    scenario::ResetProductState();
    return outcome;
}

// One line a box, with its line breaks shown as "\n".
std::string Escaped(const std::string &text)
{
    std::string escaped;
    for (char c : text) {
        if (c == '\n')
            escaped += "\\n";
        else if (c == '\t')
            escaped += "\\t";
        else if (c != '\r')
            escaped += c;
    }
    return escaped;
}

// Keeps Wine's desktop process up between the runs (see tests/support/desktop_keeper.cpp).
void KeepDesktop()
{
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "CxFaultLane";
    RegisterClassA(&windowClass);
    CreateWindowA("CxFaultLane", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, windowClass.hInstance, nullptr);
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 7) {
        fprintf(stderr, "usage: faultlane MEDIUM LIBRARY STUB WORK PLAN RESULTS\n");
        return 1;
    }
    Settings settings = {WithSeparator(argv[1]), argv[2], argv[3], WithSeparator(argv[4])};
    std::ifstream plan(argv[5]);
    if (!plan) {
        fprintf(stderr, "faultlane: no plan %s\n", argv[5]);
        return 1;
    }
    KeepDesktop();
    std::string mediumBefore = MediumState(settings.medium);
    std::string line;
    while (std::getline(plan, line)) {
        std::istringstream fields(line);
        Run run;
        if (!std::getline(fields, run.index, '\t') || !std::getline(fields, run.name, '\t') ||
            !std::getline(fields, run.call, '\t'))
            continue;
        Outcome outcome = Judge(settings, run, mediumBefore);
        std::string boxes;
        for (const std::string &text : outcome.boxes)
            boxes += (boxes.empty() ? "" : " | ") + Escaped(text);
        std::ofstream results(argv[6], std::ios::app | std::ios::binary);
        results << run.index << '\t' << run.name << '\t' << run.call << '\t'
                << (outcome.handled ? "handled" : "failed") << '\t' << Escaped(outcome.detail) << '\t' << boxes
                << '\n';
    }
    return 0;
}
