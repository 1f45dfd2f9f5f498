// The end of the setup, run in this process: the main program put in place, and the
// hand-off to it with both command lines and the last-resort box.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/boxes.h"
#include "tests/support/driver.h"
#include "folder/paths/install_folder.h"
#include "tests/support/scenario.h"
#include "setup/setup.h"

namespace {

class EndOfSetup : public testing::Test {
protected:
    void SetUp() override
    {
        SetupInstance = GetModuleHandleA(nullptr);
        lstrcpyA(SetupCaption, "Corvex Setup");
        folder_ = scenario::FreshFolder(std::string("handoff-") +
                                        testing::UnitTest::GetInstance()->current_test_info()->name());
        record_ = folder_ + "standin.record";
        SetEnvironmentVariableA("CX_STANDIN_RECORD", record_.c_str());
        GetCurrentDirectoryA(sizeof savedFolder_, savedFolder_);
        HandOffText[0] = '\0';
    }

    void TearDown() override
    {
        SetCurrentDirectoryA(savedFolder_);
        SetEnvironmentVariableA("CX_STANDIN_RECORD", nullptr);
    }

    // Makes `folder` (with its trailing separator) the accepted install folder.
    static void Accept(const std::string &folder)
    {
        lstrcpyA(InstallPrefix, folder.c_str());
        lstrcpynA(InstallDir, folder.c_str(), int(folder.size()));
    }

    void InstallStandIn(const std::string &name)
    {
        ASSERT_TRUE(CopyFileA(scenario::StandIn("corvex32").c_str(), (folder_ + name).c_str(), FALSE));
    }

    // The stand-in main program's record: its command line and its current folder.
    std::string Record()
    {
        EXPECT_TRUE(scenario::WaitForFile(record_)) << "the main program was not started";
        return scenario::ReadFile(record_);
    }

    static bool Exists(const std::string &path)
    {
        return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    }

    std::string folder_;
    std::string record_;
    char savedFolder_[MAX_PATH];
};

TEST_F(EndOfSetup, PlaceMainProgramReplacesAnEarlierProgram)
{
    InstallStandIn("CORVEX32.EX_");
    ASSERT_TRUE(CopyFileA((folder_ + "CORVEX32.EX_").c_str(), (folder_ + "CORVEX32.EXE").c_str(), FALSE));
    HANDLE old = CreateFileA((folder_ + "CORVEX32.EXE").c_str(), GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, 0, nullptr);
    CloseHandle(old);  // an earlier, empty CORVEX32.EXE

    EXPECT_EQ(1, PlaceMainProgram(nullptr, folder_.c_str(), "CORVEX32.EXE"));
    EXPECT_FALSE(Exists(folder_ + "CORVEX32.EX_"));
    EXPECT_EQ(scenario::ReadFile(scenario::StandIn("corvex32")), scenario::ReadFile(folder_ + "CORVEX32.EXE"));
}

TEST_F(EndOfSetup, PlaceMainProgramNamesTheFinalPathWhenTheRenameFails)
{
    InstallStandIn("CORVEX32.EX_");
    // A folder of the program's name can be neither deleted as a file nor replaced.
    ASSERT_TRUE(CreateDirectoryA((folder_ + "CORVEX32.EXE").c_str(), nullptr));

    BoxRecorder boxes({IDOK});
    EXPECT_EQ(0, PlaceMainProgram(nullptr, folder_.c_str(), "CORVEX32.EXE"));
    SeenBox box = boxes.FinishOne();
    EXPECT_EQ("Corvex Setup", box.caption);
    EXPECT_EQ(folder_ + "CORVEX32.EXE kann nicht ge\xF6" "ffnet werden - kein Schreibzugriff", box.text);
    EXPECT_EQ(UINT(MB_ICONERROR), box.icon);
    EXPECT_FALSE(Exists(folder_ + "CORVEX32.EX_"));
}

TEST_F(EndOfSetup, HandOffStartsTheQuotedProgramInTheInstallFolder)
{
    InstallStandIn("CORVEX32.EXE");
    Accept(folder_);
    struct { const char *handOffText; const char *argument; } const cases[] = {
        {"", "/f:\"\""},
        {"C:\\Downloads\\neu.zip", "/f:\"C:\\Downloads\\neu.zip\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.handOffText);
        DeleteFileA(record_.c_str());
        lstrcpyA(HandOffText, c.handOffText);
        HandOff();
        EXPECT_EQ("commandline=\"" + folder_ + "CORVEX32.EXE\" /installS " + c.argument + "\r\n"
                  "folder=" + std::string(InstallDir) + "\r\n", Record());
    }
}

TEST_F(EndOfSetup, HandOffFallsBackToTheProgramInTheInstallFolder)
{
    InstallStandIn("CORVEX32.EXE");
    // Another CORVEX32.EXE beside this program (where SETUP.EXE would lie) is the first
    // that the system's search finds for a bare name: it must not be started.
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, sizeof self);
    std::string planted = self;
    planted = planted.substr(0, planted.find_last_of('\\') + 1) + "CORVEX32.EXE";
    ASSERT_TRUE(CopyFileA(scenario::StandIn("zedozi").c_str(), planted.c_str(), FALSE));
    // A prefix under which the program is not found makes the first start fail.
    Accept(folder_);
    lstrcpyA(InstallPrefix, "C:\\cxtest\\nowhere\\");
    lstrcpyA(HandOffText, "-x");
    HandOff();
    std::string record = Record();
    Sleep(500);
    std::vector<HWND> planters = driver::TopLevelWindows(0, nullptr);
    bool plantedRan = false;
    for (HWND window : planters)
        plantedRan |= driver::Text(window) == "Corvex Zedozi Home";
    for (HWND window : planters)
        if (driver::Text(window) == "Corvex Zedozi Home")
            PostMessageA(window, WM_CLOSE, 0, 0);
    Sleep(300);
    DeleteFileA(planted.c_str());
    EXPECT_FALSE(plantedRan) << "the CORVEX32.EXE beside the setup was started";
    EXPECT_EQ("commandline=.\\CORVEX32.EXE /installS /f:\"-x\"\r\nfolder=" + std::string(InstallDir) + "\r\n",
              record);
}

TEST_F(EndOfSetup, HandOffShowsTheLastResortBoxWhenBothStartsFail)
{
    Accept(folder_);
    BoxRecorder boxes({IDOK});
    HandOff();
    SeenBox box = boxes.FinishOne();
    EXPECT_EQ("Error running " + folder_ + "CORVEX32.EXE", box.text);
    EXPECT_NE("Corvex Setup", box.caption);
    EXPECT_EQ(std::vector<int>{IDOK}, box.buttons);
    EXPECT_EQ(0u, box.icon);
}

TEST_F(EndOfSetup, HandOffPassesTheLongestTextWhole)
{
    // A prefix of 230 characters and 259 characters of text: more than a 300-byte buffer.
    std::string deep = folder_;
    while (deep.size() < 230) {
        deep += std::string(std::min<size_t>(60, 229 - deep.size()), 'd') + "\\";
        CreateDirectoryA(deep.c_str(), nullptr);
    }
    ASSERT_TRUE(CopyFileA(scenario::StandIn("corvex32").c_str(), (deep + "CORVEX32.EXE").c_str(), FALSE));
    Accept(deep);
    std::string text;
    for (int i = 0; i < 259; i++)
        text += char('a' + i % 26);
    lstrcpyA(HandOffText, text.c_str());
    HandOff();
    EXPECT_EQ("commandline=\"" + deep + "CORVEX32.EXE\" /installS /f:\"" + text + "\"\r\nfolder=" +
              std::string(InstallDir) + "\r\n", Record());
}

}  // namespace
