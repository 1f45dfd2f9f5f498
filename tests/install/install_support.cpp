// The shared part of the install scenarios: media, the dialog and its boxes.
#include "tests/install/install_support.h"

#include "base/catalogue.h"
#include "tests/support/scenario.h"

namespace install {

const char *const kDocs[7] = {"README.TXT", "CORVEX.TXT", "LICENSE.TXT", "VENDOR.TXT",
                              "WHATSNEW.TXT", "FILE_ID.DIZ", "ORDER.TXT"};
const char *const kProduct[3] = {"CORVEX.CNT", "CXDATA.BIN", "CXTIPS.TXT"};

std::string Medium(const std::string &name)
{
    return scenario::BuildFolder() + "tests\\install\\media\\" + name + "\\";
}

std::string CopyMedium(const std::string &name, const std::string &folder)
{
    CreateDirectoryA(folder.c_str(), nullptr);
    std::string source = Medium(name);
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((source + "*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                CopyFileA((source + found.cFileName).c_str(), (folder + "\\" + found.cFileName).c_str(), FALSE);
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    return folder + "\\";
}

void Scenario::SetUp()
{
    scenario::ResetProductState();
    std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    base_ = scenario::FreshFolder("install-" + name);
    install_ = base_ + "Corvex";
    record_ = base_ + "standin.record";
    SetEnvironmentVariableA("CX_STANDIN_RECORD", record_.c_str());
}

void Scenario::TearDown()
{
    driver::Stop(setup_);
    for (auto &holder : holders_)
        driver::Stop(holder);
    SetCurrentDirectoryA("C:\\");
    SetEnvironmentVariableA("CX_STANDIN_RECORD", nullptr);
    scenario::ResetProductState();
}

HWND Scenario::StartSetup(const std::string &medium, const std::string &arguments, const char *folder)
{
    setup_ = driver::Start("\"" + medium + "SETUP.EXE\" " + arguments, folder ? folder : medium.c_str());
    return WaitForFolderDialog();
}

HWND Scenario::WaitForFolderDialog()
{
    DWORD start = GetTickCount();
    do {
        for (HWND window : driver::TopLevelWindows(setup_.id, "#32770"))
            if (GetDlgItem(window, IDC_FOLDER_FIELD) != nullptr && IsWindowVisible(GetDlgItem(window, IDOK)))
                return dialog_ = window;
        Sleep(20);
    } while (GetTickCount() - start < driver::kDefaultTimeout);
    ADD_FAILURE() << "dialog 100 did not appear";
    return nullptr;
}

void Scenario::Accept(const std::string &folder)
{
    driver::SetControlText(dialog_, IDC_FOLDER_FIELD, folder);
    driver::PressButton(dialog_, IDOK);
}

driver::MessageBox Scenario::ExpectBox(const std::string &text, UINT icon, std::vector<int> buttons)
{
    driver::MessageBox box = driver::WaitForMessageBox(setup_.id);
    EXPECT_EQ(text, box.text);
    EXPECT_EQ(icon, box.icon);
    EXPECT_EQ(buttons, box.buttons);
    return box;
}

void Scenario::Answer(const driver::MessageBox &box, int button)
{
    driver::PressButton(box.window, button);
    driver::WaitForWindowGone(box.window);
}

void Scenario::ExpectOwnedByDialog(const driver::MessageBox &box)
{
    EXPECT_EQ("Corvex Setup", box.caption);
    EXPECT_EQ(dialog_, GetWindow(box.window, GW_OWNER));
}

void Scenario::ExpectDialogOpen()
{
    ASSERT_TRUE(IsWindow(dialog_));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog_, IDC_FOLDER_FIELD)));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog_, IDOK)));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog_, IDCANCEL)));
    // It still answers: a round trip through the setup's thread.
    DWORD_PTR result = 0;
    EXPECT_NE(0, SendMessageTimeoutA(dialog_, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &result));
}

void Scenario::ExpectFailureEnd()
{
    driver::MessageBox box = ExpectBox(CatalogueText(1006), MB_ICONINFORMATION, {IDOK});
    EXPECT_EQ("Corvex Setup", box.caption);
    EXPECT_EQ(nullptr, GetWindow(box.window, GW_OWNER));
    Answer(box, IDOK);
    EXPECT_EQ(0u, driver::WaitForExit(setup_));
    EXPECT_FALSE(Exists(record_)) << "the main program was started after a failure";
}

void Scenario::ExpectHandOff()
{
    EXPECT_EQ(0u, driver::WaitForExit(setup_));
    EXPECT_TRUE(scenario::WaitForFile(record_)) << "the main program was not started";
}

void Scenario::HoldFile(const std::string &path, DWORD milliseconds)
{
    std::string arguments = " /file \"" + path + "\"";
    if (milliseconds != 0)
        arguments += " /ms " + std::to_string(milliseconds);
    holders_.push_back(driver::Start("\"" + scenario::StandIn("fileholder") + "\"" + arguments));
    driver::WaitForWindow(holders_.back().id, "CxFileHolder", nullptr);
}

void Scenario::ReleaseFiles()
{
    for (auto &holder : holders_) {
        for (HWND window : driver::TopLevelWindows(holder.id, "CxFileHolder"))
            PostMessageA(window, WM_CLOSE, 0, 0);
        driver::WaitForExit(holder);
    }
}

}  // namespace install
