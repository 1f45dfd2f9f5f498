// The setup's start against running product components: it waits while the main program
// or Corvex Zedozi Home is open, and asks the Hotlist tray tool to close.
#include <gtest/gtest.h>

#include "base/catalogue.h"
#include "base/names.h"
#include "tests/support/driver.h"
#include "tests/support/scenario.h"

namespace {

class RunningPrograms : public testing::Test {
protected:
    void SetUp() override
    {
        scenario::ResetProductState();
        folder_ = scenario::FreshFolder(testing::UnitTest::GetInstance()->current_test_info()->name());
    }

    void TearDown() override
    {
        driver::Stop(setup_);
        for (auto &program : standIns_)
            driver::Stop(program);
        scenario::ResetProductState();
    }

    // Starts a stand-in and waits for its window of `windowClass`.
    HWND StartStandIn(const std::string &name, const std::string &arguments, const char *windowClass)
    {
        standIns_.push_back(driver::Start("\"" + scenario::StandIn(name) + "\" " + arguments));
        return driver::WaitForWindow(standIns_.back().id, windowClass, nullptr);
    }

    void StartSetup()
    {
        setup_ = driver::Start("\"" + scenario::SetupExe() + "\"", folder_.c_str());
    }

    static void CloseWindow(HWND window)
    {
        PostMessageA(window, WM_CLOSE, 0, 0);
        driver::WaitForWindowGone(window);
    }

    void ExpectRunningBox(unsigned textId)
    {
        driver::MessageBox box = driver::WaitForMessageBox(setup_.id);
        ASSERT_NE(box.window, nullptr);
        EXPECT_EQ("Corvex Setup", box.caption);
        EXPECT_EQ(CatalogueText(textId), box.text);
        EXPECT_EQ(UINT(MB_ICONERROR), box.icon);
        EXPECT_EQ((std::vector<int>{IDRETRY, IDCANCEL}), box.buttons);
        lastBox_ = box.window;
    }

    void Answer(int button)
    {
        driver::PressButton(lastBox_, button);
        driver::WaitForWindowGone(lastBox_);
    }

    std::string folder_;
    driver::Program setup_;
    std::vector<driver::Program> standIns_;
    HWND lastBox_ = nullptr;
};

TEST_F(RunningPrograms, RetryAsksAgainUntilBothMainProgramWindowsAreClosed)
{
    HWND newer = StartStandIn("corvex32", std::string("/window ") + Corvex2WindowClass, Corvex2WindowClass);
    HWND older = StartStandIn("corvex32", std::string("/window ") + CorvexWindowClass, CorvexWindowClass);
    StartSetup();

    ExpectRunningBox(1025);
    CloseWindow(newer);
    Answer(IDRETRY);
    ExpectRunningBox(1025);  // the older class still runs
    CloseWindow(older);
    Answer(IDRETRY);
    scenario::ExpectFolderDialogAndCancel(setup_);
}

TEST_F(RunningPrograms, CancelEndsTheSetupWhileTheMainProgramRuns)
{
    for (const char *windowClass : {CorvexWindowClass, Corvex2WindowClass}) {
        SCOPED_TRACE(windowClass);
        HWND window = StartStandIn("corvex32", std::string("/window ") + windowClass, windowClass);
        StartSetup();
        ExpectRunningBox(1025);
        Answer(IDCANCEL);
        EXPECT_EQ(0u, driver::WaitForExit(setup_));
        driver::Stop(setup_);
        CloseWindow(window);
    }
}

TEST_F(RunningPrograms, ZedoziHomeIsRecognisedByItsWholeTitleOnly)
{
    // A window whose title only begins with the product's title does not stop the setup.
    HWND similar = StartStandIn("zedozi", "/title \"Corvex Zedozi Home 2\"", "ZedoziHomeStandIn");
    StartSetup();
    scenario::ExpectFolderDialogAndCancel(setup_);
    driver::Stop(setup_);
    CloseWindow(similar);

    HWND home = StartStandIn("zedozi", "", "ZedoziHomeStandIn");
    StartSetup();
    ExpectRunningBox(1026);
    Answer(IDRETRY);
    ExpectRunningBox(1026);
    CloseWindow(home);
    Answer(IDRETRY);
    scenario::ExpectFolderDialogAndCancel(setup_);
    driver::Stop(setup_);

    StartStandIn("zedozi", "", "ZedoziHomeStandIn");
    StartSetup();
    ExpectRunningBox(1026);
    Answer(IDCANCEL);
    EXPECT_EQ(0u, driver::WaitForExit(setup_));
}

struct HotlistCase {
    const char *name;
    const char *arguments;  // of the Hotlist stand-in
    bool closes;
};

void PrintTo(const HotlistCase &c, std::ostream *out)
{
    *out << c.name;
}

class Hotlist : public RunningPrograms, public testing::WithParamInterface<HotlistCase> {};

TEST_P(Hotlist, IsAskedToCloseOnlyWithTheAtomAndANonZeroHandle)
{
    const HotlistCase &c = GetParam();
    std::string record = folder_ + "hotlist.record";
    StartStandIn("hotlist", std::string(c.arguments) + " /record \"" + record + "\"",
                 "CorvexHotlistStandIn");
    StartSetup();
    scenario::ExpectFolderDialogAndCancel(setup_);

    // The request is a sent message: it was handled before the setup went on.
    EXPECT_EQ(c.closes, scenario::ReadFile(record) == "closed");
    if (c.closes)
        EXPECT_EQ(0u, driver::WaitForExit(standIns_.back()));
    else
        EXPECT_FALSE(driver::TopLevelWindows(standIns_.back().id, "CorvexHotlistStandIn").empty());
}

TEST_F(RunningPrograms, AHotlistWindowThatNeverAnswersDelaysTheSetupByTheBoundAtMost)
{
    // The atom and the stored handle are there, but the window's thread stopped taking
    // messages, as the tool's does when it hangs.
    std::string record = folder_ + "hotlist.record";
    HWND hotlist = StartStandIn("hotlist", "/hang /record \"" + record + "\"", "CorvexHotlistStandIn");
    ASSERT_NE(nullptr, hotlist);
    ASSERT_TRUE(scenario::WaitForFile(record)) << "the stand-in never began its hang";
    ASSERT_EQ("hanging", scenario::ReadFile(record));
    DWORD_PTR unused;
    ASSERT_EQ(0, SendMessageTimeoutA(hotlist, WM_NULL, 0, 0, SMTO_NORMAL, 500, &unused))
        << "the stand-in still answers";

    // A user waits a few seconds at most for the setup's first window, whatever the
    // setup's own bound on the request is.
    constexpr DWORD kFirstWindowWithin = 7000;
    DWORD started = GetTickCount();
    StartSetup();
    HWND first = driver::WaitForWindow(setup_.id, "#32770", nullptr, kFirstWindowWithin);
    EXPECT_NE(nullptr, first);
    EXPECT_LE(GetTickCount() - started, kFirstWindowWithin);
    scenario::ExpectFolderDialogAndCancel(setup_);
}

INSTANTIATE_TEST_SUITE_P(Cases, Hotlist, testing::Values(
    HotlistCase{"AtomAndHandle", "", true},
    HotlistCase{"HandleZero", "/handle 0", false},
    HotlistCase{"HandleNotANumber", "/handle none", false},
    HotlistCase{"NoAtom", "/noatom", false}),
    [](const testing::TestParamInfo<HotlistCase> &info) { return info.param.name; });

}  // namespace
