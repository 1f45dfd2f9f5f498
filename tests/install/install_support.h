// The real SETUP.EXE on media of its own, driven from outside: the shared part of the
// install scenarios (the folder dialog, its refusals, the handover and whole installs).
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "folder/dialog/install_folder_ids.h"
#include "tests/support/driver.h"
#include "tests/support/scenario.h"

namespace install {

// Media made by the tree's make-media fixture, with the real SETUP.EXE.
std::string Medium(const std::string &name);
// A copy of medium `name` in `folder` (created), stamps kept; returns it with its '\'.
std::string CopyMedium(const std::string &name, const std::string &folder);

using scenario::Exists;
using scenario::SameTime;
using scenario::TextWith;
using scenario::WriteTime;

// The documentation files and the product files in the sample's setup.cx.
extern const char *const kDocs[7];
extern const char *const kProduct[3];

class Scenario : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts SETUP.EXE of the medium folder `medium` (ending in '\') in the current folder
    // `folder` (null: the medium) and waits for dialog 100.
    HWND StartSetup(const std::string &medium, const std::string &arguments = "-argv0 C:\\x.zip",
                    const char *folder = nullptr);
    // Waits for dialog 100 of the started setup_.
    HWND WaitForFolderDialog();
    // Types `folder` into the field and presses OK.
    void Accept(const std::string &folder);
    driver::MessageBox ExpectBox(const std::string &text, UINT icon, std::vector<int> buttons);
    void Answer(const driver::MessageBox &box, int button);
    // The box is owned by dialog 100 and captioned "Corvex Setup".
    void ExpectOwnedByDialog(const driver::MessageBox &box);
    // After a refusal: the dialog is still open, its field and OK usable.
    void ExpectDialogOpen();
    // Text 1006 without owner, then the setup ends with nothing started.
    void ExpectFailureEnd();
    // The setup ends (exit code 0) and started the main program with its hand-off.
    void ExpectHandOff();
    // Holds `path` open without sharing until `milliseconds` have passed (0: until
    // ReleaseFiles or the end of the test).
    void HoldFile(const std::string &path, DWORD milliseconds = 0);
    // Lets every held file go now: each holder's window is closed, and it has ended.
    void ReleaseFiles();

    std::string base_;     // the scenario's folder under C:\cxtest, with its separator
    std::string install_;  // base_ + "Corvex", not yet there
    std::string record_;   // the stand-in main program's record
    driver::Program setup_;
    HWND dialog_ = nullptr;
    std::vector<driver::Program> holders_;
};

}  // namespace install
