// The wait for files other processes hold: empty paths pass at once, a held file keeps it
// waiting until the time is up, a released one ends it; the tick-count rule of the waits
// across its wrap, and the queue kept moving while they poll.
#include <gtest/gtest.h>

#include <string>

#include "folder/paths/paths.h"
#include "tests/support/driver.h"
#include "tests/support/scenario.h"

namespace {

// Runs the waits against a helper process that keeps a file open, and the time-out rule against a
// plain table. A test starts the helper with the path to hold and goes on once its CxFileHolder
// window exists, taken as the sign that the file is held; closing or stopping the helper frees it.
// Elapsed times are unsigned differences of GetTickCount, which stay right across a wrap.
TEST(WaitForFilesUnlocked, EmptyPathsPassAtOnceAndAHeldFileUntilTheTimeIsUp)
{
    DWORD start = GetTickCount();
    EXPECT_EQ(1, WaitForFilesUnlocked(5000, "", ""));
    EXPECT_LT(GetTickCount() - start, 100u);

    std::string folder = scenario::FreshFolder("folder-wait");
    std::string held = folder + "held.dll";
    driver::Program holder = driver::Start("\"" + scenario::StandIn("fileholder") + "\" /file \"" + held + "\"");
    driver::WaitForWindow(holder.id, "CxFileHolder", nullptr);
    start = GetTickCount();
    EXPECT_EQ(0, WaitForFilesUnlocked(700, "", held.c_str()));
    DWORD waited = GetTickCount() - start;
    // The lower bound catches a wait that gives up early; the upper one leaves 800 ms for polling
    // and a busy machine.
    EXPECT_GE(waited, 700u);
    EXPECT_LT(waited, 1500u);
    driver::Stop(holder);
    // The path now stands in the other argument, so both positions are tried with a real file.
    EXPECT_EQ(1, WaitForFilesUnlocked(5000, held.c_str(), ""));
}

TEST(Waits, TimeoutAcrossTheWrapOfTheTickCount)
{
    struct Case {
        DWORD start, now, timeout;
        bool within;
    } const cases[] = {
        {1000, 1000, 2000, true},
        {1000, 2999, 2000, true},
        {1000, 3000, 2000, false},
        {1000, 1000, 0, false},
        {0xFFFFFC00, 0xFFFFFFFF, 2000, true},  // deadline beyond the wrap
        {0xFFFFFC00, 0x00000100, 2000, true},  // tick count wrapped
        {0xFFFFFC00, 0x000003D0, 2000, false},
        {0xFFFFFFFF, 0x000007CF, 2000, false},
    };
    // In the seventh row 0x000003D0 - 0xFFFFFC00 is 0x7D0 in 32 bits, exactly 2000: a wait whose
    // whole time has passed is no longer within it.
    for (const Case &c : cases)
        EXPECT_EQ(WithinTimeout(c.start, c.now, c.timeout), c.within) << std::hex << c.start << " " << c.now;
}

class ExclusiveWait : public testing::Test {
protected:
    void SetUp() override
    {
        // Only the folder is made here; file_ is just a name until a helper is started on it.
        base_ = scenario::FreshFolder("folder-exclusive-wait-" + std::to_string(GetCurrentProcessId()));
        file_ = base_ + "addon.dll";
    }
    void TearDown() override { scenario::DeleteTree(base_); }
    // Returns once the helper's window is there. The caller must pass the result to driver::Stop.
    driver::Program Hold(const std::string &arguments)
    {
        driver::Program holder =
            driver::Start("\"" + scenario::StandIn("fileholder") + "\" /file \"" + file_ + "\" " + arguments);
        EXPECT_NE(driver::WaitForWindow(holder.id, "CxFileHolder", nullptr), nullptr);
        return holder;
    }
    std::string base_, file_;
};

TEST_F(ExclusiveWait, SucceedsOnceTheHolderLetsGo)
{
    driver::Program holder = Hold("/ms 300");
    // Nothing here tells the helper to close, so the wait has to notice the release itself; 20000
    // is only a ceiling.
    EXPECT_TRUE(WaitForExclusiveOpen(file_.c_str(), 20000));
    driver::WaitForExit(holder);
    driver::Stop(holder);
}

TEST_F(ExclusiveWait, FailsWhileTheFileIsHeldOrAbsent)
{
    driver::Program holder = Hold("");
    DWORD start = GetTickCount();
    EXPECT_FALSE(WaitForExclusiveOpen(file_.c_str(), 300));
    EXPECT_GE(GetTickCount() - start, 300u) << "gave up before the time-out";
    // With no time at all, a held file must still be refused.
    EXPECT_FALSE(WaitForExclusiveOpen(file_.c_str(), 0));
    PostMessageA(driver::TopLevelWindows(holder.id, "CxFileHolder").at(0), WM_CLOSE, 0, 0);
    driver::WaitForExit(holder);
    driver::Stop(holder);
    EXPECT_TRUE(WaitForExclusiveOpen(file_.c_str(), 20000));
    EXPECT_FALSE(WaitForExclusiveOpen((base_ + "absent.dll").c_str(), 100));
}

int delivered;

LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_APP)
        delivered++;
    return DefWindowProcA(window, message, wParam, lParam);
}

TEST_F(ExclusiveWait, KeepsTheQueueMoving)
{
    // A message posted to this thread is dispatched while the wait polls.
    delivered = 0;
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = CountingProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "CxWaitQueue";
    RegisterClassA(&windowClass);
    HWND window = CreateWindowA("CxWaitQueue", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                windowClass.hInstance, nullptr);
    ASSERT_NE(window, nullptr);
    PostMessageA(window, WM_APP, 0, 0);
    // The absent file makes the wait use up its 50 ms. This thread runs no message loop of its
    // own, so a delivery can only come from inside the wait.
    EXPECT_FALSE(WaitForExclusiveOpen((base_ + "absent.dll").c_str(), 50));
    EXPECT_EQ(delivered, 1);
    DestroyWindow(window);
}

}  // namespace
