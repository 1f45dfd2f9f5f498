// The setup's one call into the engine: setup.cx from SetupDir into InstallDir with the
// build's password; a cancelled and a failed run are both false. The archive is made by the
// native cxzip (tests/unzip/make-fixtures.sh).
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "folder/paths/install_folder.h"
#include "base/progress_messages.h"
#include "setup/setup.h"
#include "tests/support/scenario.h"
#include "unzip/engine.h"

namespace {

// ExtractSetupArchive runs here on a private copy of setup.cx, with a plain window as the owner
// that receives its progress. OwnerProc counts the reports and can raise CancelFlag partway, while
// Collect gathers the engine's messages in shown. Both are plain callbacks without a context
// argument, so they share state with the tests through globals, which SetUp resets before each
// run.
int progressReports;
int cancelAtReport;  // 0: never

LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == PDM_PROGRESS) {
        // The count goes up before the comparison, so it starts at 1 and a cancelAtReport of 0
        // matches no report. With 2, the first report returns 0 and the second sets CancelFlag and
        // returns 1.
        if (++progressReports == cancelAtReport)
            CancelFlag = 1;  // as the dialog's confirmed Cancel does
        return CancelFlag;
    }
    if (message == PDM_SETNAME)
        return 0;
    return DefWindowProcA(window, message, wParam, lParam);
}

std::vector<std::string> shown;
void Collect(const char *text)
{
    shown.push_back(text);
}

bool Exists(const std::string &path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

class SetupArchive : public testing::Test {
protected:
    void SetUp() override
    {
        SetupInstance = GetModuleHandleA(nullptr);
        WNDCLASSA wc = {};
        wc.lpfnWndProc = OwnerProc;
        wc.hInstance = SetupInstance;
        wc.lpszClassName = "CxSetupArchiveOwner";
        // The class is not unregistered, so in a process that runs several tests this fails from
        // the second one on. The result is ignored because CreateWindowA then finds the class
        // already there.
        RegisterClassA(&wc);
        owner_ = CreateWindowA(wc.lpszClassName, "owner", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                               nullptr, SetupInstance, nullptr);
        progressReports = 0;
        cancelAtReport = 0;
        shown.clear();
        EngineMessageSink = Collect;
        CancelFlag = 0;
        base_ = scenario::FreshFolder("setup-archive-" + std::to_string(GetCurrentProcessId()));
        // A failure here skips the test body, but TearDown still runs and removes the folder.
        ASSERT_TRUE(CopyFileA((std::string(CX_FIXTURES) + "setup.cx").c_str(),
                              (base_ + "setup.cx").c_str(), FALSE));
        lstrcpyA(SetupDir, base_.c_str());
        lstrcpyA(InstallDir, (base_ + "out").c_str());
        CreateDirectoryA(InstallDir, nullptr);
    }
    void TearDown() override
    {
        // Sink and flag outlive the fixture, so they are put back for whatever runs next in the
        // process.
        EngineMessageSink = nullptr;
        CancelFlag = 0;
        DestroyWindow(owner_);
        scenario::DeleteTree(base_);
    }
    HWND owner_ = nullptr;
    std::string base_;  // ends in a separator
};

TEST_F(SetupArchive, UnpacksSetupCxWithTheBuildsPassword)
{
    ASSERT_NE(DefaultPassword, nullptr);  // setup.cx is encrypted with it
    EXPECT_TRUE(ExtractSetupArchive(owner_));
    EXPECT_TRUE(Exists(base_ + "out\\corvex32.ex_"));
    EXPECT_TRUE(Exists(base_ + "out\\readme.txt"));
    EXPECT_TRUE(shown.empty());
}

TEST_F(SetupArchive, ACancelledRunIsFalseWithoutAMessage)
{
    cancelAtReport = 2;
    EXPECT_FALSE(ExtractSetupArchive(owner_));
    EXPECT_TRUE(shown.empty());
}

TEST_F(SetupArchive, AMissingArchiveIsFalseAfterItsMessage)
{
    // The folder is not created, so no setup.cx can be found there. The single message is what
    // tells this false from that of a cancelled run.
    lstrcpyA(SetupDir, (base_ + "nowhere\\").c_str());
    EXPECT_FALSE(ExtractSetupArchive(owner_));
    EXPECT_EQ(shown.size(), 1u);
}

}  // namespace
