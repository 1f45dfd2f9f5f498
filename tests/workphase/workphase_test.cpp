// The work phase end to end: the runner (the real sequence from the preparation to the
// hand-off, with the folder accepted by hand) on media made by cxzip, driven from outside
// through its windows: the bar moving, Cancel asked twice, a damaged archive, a damaged
// program file, a damaged record signature, a failing copy, a failing rename, and a
// whole installation handed off to the main program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/catalogue.h"
#include "tests/support/driver.h"
#include "tests/support/scenario.h"
#include "transfer/progress.h"

namespace {

std::string Medium(const std::string &name)
{
    return scenario::BuildFolder() + "tests\\workphase\\media\\" + name + "\\";
}

using scenario::Exists;
using scenario::SameTime;
using scenario::TextWith;
using scenario::WriteTime;

// A reading of the meter sent without waiting; its reply comes to RecordReading.
struct Reading {
    bool answered = false;
    LRESULT position = -1;
};

void CALLBACK RecordReading(HWND, UINT, ULONG_PTR data, LRESULT result)
{
    reinterpret_cast<Reading *>(data)->position = result;
    reinterpret_cast<Reading *>(data)->answered = true;
}

const char *const kDocs[] = {"README.TXT", "CORVEX.TXT", "LICENSE.TXT", "VENDOR.TXT",
                             "WHATSNEW.TXT", "FILE_ID.DIZ", "ORDER.TXT"};
const char *const kProduct[] = {"CORVEX.CNT", "CXDATA.BIN", "CXTIPS.TXT"};

class WorkPhase : public testing::Test {
protected:
    void SetUp() override
    {
        scenario::ResetProductState();
        std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        std::string base = scenario::FreshFolder("workphase-" + name);
        install_ = base + "Corvex";  // made by the runner, as the acceptance checks make it
        record_ = base + "standin.record";
    }

    void TearDown() override
    {
        driver::Stop(setup_);
        SetEnvironmentVariableA("CX_INSTALL_DIR", nullptr);
        SetEnvironmentVariableA("CX_STANDIN_RECORD", nullptr);
    }

    std::string Installed(const std::string &name) const { return install_ + "\\" + name; }

    void Run(const std::string &medium, const std::string &arguments = "")
    {
        SetEnvironmentVariableA("CX_INSTALL_DIR", install_.c_str());
        SetEnvironmentVariableA("CX_STANDIN_RECORD", record_.c_str());
        setup_ = driver::Start("\"" + Medium(medium) + "SETUP.EXE\" " + arguments, Medium(medium).c_str());
    }

    // Dialog 300: the runner's top-level dialog that holds the meter.
    HWND WaitForProgressDialog()
    {
        DWORD start = GetTickCount();
        do {
            for (HWND window : driver::TopLevelWindows(setup_.id, "#32770")) {
                HWND meter = GetDlgItem(window, IDC_PROGRESS_METER);
                if (meter != nullptr && lstrcmpiA(driver::ClassName(meter).c_str(), METER_CLASS_NAME) == 0)
                    return window;
            }
            Sleep(20);
        } while (GetTickCount() - start < driver::kDefaultTimeout);
        ADD_FAILURE() << "no progress dialog";
        return nullptr;
    }

    // A sent message is answered when the setup drains its queue (or inside a box).
    static LRESULT AskMeter(HWND dialog, UINT message)
    {
        DWORD_PTR result = 0;
        SendMessageTimeoutA(GetDlgItem(dialog, IDC_PROGRESS_METER), message, 0, 0, SMTO_NORMAL, 10000, &result);
        return LRESULT(result);
    }

    driver::MessageBox ExpectBox(const std::string &text, UINT icon, std::vector<int> buttons)
    {
        driver::MessageBox box = driver::WaitForMessageBox(setup_.id);
        EXPECT_EQ(text, box.text);
        EXPECT_EQ(icon, box.icon);
        EXPECT_EQ(buttons, box.buttons);
        return box;
    }

    // Presses Cancel with the setup's thread held still and a reading of the bar queued
    // ahead of the click: the drain that answers the reading (sent messages first) takes
    // the click next, before any more work. Returns that reading.
    LRESULT PressCancelAndRead(HWND dialog)
    {
        Reading reading;
        SuspendThread(setup_.thread);
        SendMessageCallbackA(GetDlgItem(dialog, IDC_PROGRESS_METER), MTR_GETPOS, 0, 0, RecordReading,
                             reinterpret_cast<ULONG_PTR>(&reading));
        driver::PressButton(dialog, IDCANCEL);
        ResumeThread(setup_.thread);
        // The reply comes to this thread's queue.
        DWORD start = GetTickCount();
        MSG message;
        while (!reading.answered && GetTickCount() - start < driver::kDefaultTimeout) {
            PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE);
            Sleep(1);
        }
        EXPECT_TRUE(reading.answered) << "the bar was not read";
        return reading.position;
    }

    void Answer(const driver::MessageBox &box, int button)
    {
        driver::PressButton(box.window, button);
        driver::WaitForWindowGone(box.window);
    }

    // The last box of a failed installation, after the progress dialog is gone.
    void ExpectFailureEnd(HWND dialog)
    {
        driver::MessageBox box = ExpectBox(CatalogueText(1006), MB_ICONINFORMATION, {IDOK});
        EXPECT_EQ("Corvex Setup", box.caption);
        EXPECT_EQ(nullptr, GetWindow(box.window, GW_OWNER));
        EXPECT_FALSE(IsWindow(dialog)) << "text 1006 came while the progress dialog was there";
        Answer(box, IDOK);
        EXPECT_EQ(0u, driver::WaitForExit(setup_));
        EXPECT_FALSE(Exists(record_)) << "the main program was started after a failure";
    }

    // The screen with dialog 300 in front and the box of the moment moved out of its way.
    static void Screenshot(HWND dialog, HWND box, const std::string &name)
    {
        SetWindowPos(box, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
        AskMeter(dialog, MTR_GETPOS);  // a round trip through the setup's thread
        driver::Screenshot(name);
    }

    std::string install_, record_;
    driver::Program setup_;
};

TEST_F(WorkPhase, InstallsTheSampleAndHandsOff)
{
    Run("sample", "-argv0 C:\\Daten\\bericht.zip");
    EXPECT_EQ(0u, driver::WaitForExit(setup_));
    ASSERT_TRUE(scenario::WaitForFile(record_)) << "the main program was not started";
    std::string record = scenario::ReadFile(record_);
    EXPECT_NE(std::string::npos, record.find("commandline=\"" + Installed("CORVEX32.EXE") +
                                             "\" /installS /f:\"C:\\Daten\\bericht.zip\"")) << record;
    EXPECT_NE(std::string::npos, record.find("folder=" + install_ + "\r\n")) << record;

    std::string source = scenario::BuildFolder() + "tests\\workphase\\media\\product\\";
    for (const char *name : kProduct)
        EXPECT_EQ(scenario::ReadFile(source + name), scenario::ReadFile(Installed(name))) << name;
    EXPECT_FALSE(Exists(Installed("CORVEX32.EX_")));
    // The documentation files carry the extracted main program's time (kept by the rename).
    FILETIME mainProgram = WriteTime(Installed("CORVEX32.EXE"));
    for (const char *name : kDocs) {
        EXPECT_EQ(scenario::ReadFile(Medium("sample") + name), scenario::ReadFile(Installed(name))) << name;
        EXPECT_TRUE(SameTime(mainProgram, WriteTime(Installed(name)))) << name;
    }
    EXPECT_FALSE(SameTime(mainProgram, WriteTime(Medium("sample") + "README.TXT")));
}

TEST_F(WorkPhase, CancelIsAskedEachTimeAndStopsInTheMiddleOfAnEntry)
{
    Run("large");
    HWND dialog = WaitForProgressDialog();
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ("Corvex Setup", driver::Text(dialog));
    LRESULT range = AskMeter(dialog, MTR_GETRANGE);
    EXPECT_GT(range, 2400);  // 24 MiB and more, in units of 10 KiB

    // A click is handled in the engine's next drain, before any more work, and the bar
    // stands where it was while the question is shown.
    LRESULT first = PressCancelAndRead(dialog);
    driver::MessageBox ask = ExpectBox(CatalogueText(1005), MB_ICONQUESTION, {IDYES, IDNO});
    EXPECT_EQ(dialog, GetWindow(ask.window, GW_OWNER));
    EXPECT_EQ(first, AskMeter(dialog, MTR_GETPOS));
    Sleep(100);
    EXPECT_EQ(first, AskMeter(dialog, MTR_GETPOS)) << "the work went on while asking";
    EXPECT_LT(first, range);
    Screenshot(dialog, ask.window, "progress-0");
    Answer(ask, IDNO);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDCANCEL)));

    // No goes on from there; the bar moves, and at half way the user clicks again.
    std::vector<LRESULT> seen = {first};
    DWORD start = GetTickCount();
    while (seen.back() < range / 2) {
        ASSERT_LT(GetTickCount() - start, driver::kDefaultTimeout) << "the bar stopped moving";
        LRESULT position = AskMeter(dialog, MTR_GETPOS);
        if (position != seen.back())
            seen.push_back(position);
    }
    EXPECT_GE(seen.size(), 3u) << "the bar jumped instead of moving";
    for (size_t i = 1; i < seen.size(); i++)
        EXPECT_LT(seen[i - 1], seen[i]);
    LRESULT second = PressCancelAndRead(dialog);
    ask = ExpectBox(CatalogueText(1005), MB_ICONQUESTION, {IDYES, IDNO});
    EXPECT_GE(second, seen.back());
    EXPECT_EQ(second, AskMeter(dialog, MTR_GETPOS));
    EXPECT_LT(second, range);
    EXPECT_EQ("MEDIA.PAK", driver::ControlText(dialog, IDC_PROGRESS_NAME));
    Screenshot(dialog, ask.window, "progress-50");
    Answer(ask, IDYES);

    EXPECT_TRUE(driver::WaitForWindowGone(dialog));
    ExpectFailureEnd(dialog);
    // The entries before stay; the one being written is deleted; nothing is copied.
    EXPECT_FALSE(Exists(Installed("MEDIA.PAK")));
    EXPECT_TRUE(Exists(Installed("CXTIPS.TXT")));
    EXPECT_TRUE(Exists(Installed("CORVEX32.EX_")));
    EXPECT_FALSE(Exists(Installed("CORVEX32.EXE")));
    EXPECT_FALSE(Exists(Installed("README.TXT")));
}

TEST_F(WorkPhase, DamagedArchiveShowsTheEnginesMessageThenTheFailure)
{
    Run("damaged");
    driver::MessageBox box = ExpectBox(TextWith(1037, Medium("damaged") + "setup.cx"), MB_ICONERROR, {IDOK});
    HWND dialog = GetWindow(box.window, GW_OWNER);
    EXPECT_TRUE(IsWindowVisible(dialog)) << "the engine's box belongs to the progress dialog";
    Answer(box, IDOK);
    ExpectFailureEnd(dialog);
    EXPECT_FALSE(Exists(Installed("README.TXT")));
}

TEST_F(WorkPhase, DamagedProgramFileShowsTheCrcErrorThenTheFailure)
{
    // One byte of CORVEX32.EX_'s data differs: the entry is reported and not installed
    // as if whole, and nothing is started.
    Run("flipped");
    driver::MessageBox box = driver::WaitForMessageBox(setup_.id);
    std::string expected = TextWith(1033, Installed("CORVEX32.EX_"));
    expected = expected.substr(0, expected.find("%08lx"));
    EXPECT_EQ(0u, box.text.rfind(expected, 0)) << box.text;
    EXPECT_EQ(UINT(MB_ICONERROR), box.icon);
    HWND dialog = GetWindow(box.window, GW_OWNER);
    EXPECT_TRUE(IsWindowVisible(dialog)) << "the engine's box belongs to the progress dialog";
    Answer(box, IDOK);
    ExpectFailureEnd(dialog);
    EXPECT_FALSE(Exists(Installed("CORVEX32.EXE")));
    EXPECT_FALSE(Exists(Installed("README.TXT")));
}

TEST_F(WorkPhase, DamagedRecordSignatureShowsTheBadHeaderThenTheFailure)
{
    // CXDATA.BIN's local header begins PK 2 4: no record where one must begin. The entry
    // is not passed over in silence: the run ends, and nothing is started.
    Run("resigned");
    driver::MessageBox box = ExpectBox(CatalogueText(1034), MB_ICONERROR, {IDOK});
    HWND dialog = GetWindow(box.window, GW_OWNER);
    EXPECT_TRUE(IsWindowVisible(dialog)) << "the engine's box belongs to the progress dialog";
    Answer(box, IDOK);
    ExpectFailureEnd(dialog);
    EXPECT_TRUE(Exists(Installed("CORVEX32.EX_")));  // extracted before the damage
    EXPECT_FALSE(Exists(Installed("CXDATA.BIN")));
    EXPECT_FALSE(Exists(Installed("CXTIPS.TXT")));
    EXPECT_FALSE(Exists(Installed("CORVEX32.EXE")));
    EXPECT_FALSE(Exists(Installed("README.TXT")));
}

// A folder where a target file is to go can be neither created nor replaced: the failing
// step names the target with text 1018, then the installation fails. The copy's failure
// ends with the progress dialog gone before text 1006; the rename of the main program
// comes after the bar is full, and the dialog stays on the screen until the end.
struct BlockedTarget {
    const char *name;
    const char *target;                   // the folder in the way
    bool dialogStaysToTheEnd;
    std::vector<const char *> installed;  // files there at the end
    std::vector<const char *> missing;    // files not there at the end
};

const BlockedTarget kBlockedTargets[] = {
    {"DocumentationCopy", "README.TXT", false, {"CORVEX32.EX_"}, {"CORVEX.TXT"}},
    {"MainProgramRename", "CORVEX32.EXE", true, {std::begin(kDocs), std::end(kDocs)},
     {"CORVEX32.EX_"}},
};

class BlockedTargets : public WorkPhase, public testing::WithParamInterface<BlockedTarget> {};

INSTANTIATE_TEST_SUITE_P(Targets, BlockedTargets, testing::ValuesIn(kBlockedTargets),
                         [](const testing::TestParamInfo<BlockedTarget> &info) {
                             return std::string(info.param.name);
                         });

TEST_P(BlockedTargets, AreNamedThenTheInstallationFails)
{
    const BlockedTarget &c = GetParam();
    ASSERT_TRUE(CreateDirectoryA(install_.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA(Installed(c.target).c_str(), nullptr));
    Run("sample");
    driver::MessageBox box = ExpectBox(TextWith(1018, Installed(c.target)), MB_ICONERROR, {IDOK});
    EXPECT_EQ("Corvex Setup", box.caption);
    HWND dialog = GetWindow(box.window, GW_OWNER);
    ASSERT_NE(nullptr, dialog);
    EXPECT_TRUE(IsWindowVisible(dialog));
    if (c.dialogStaysToTheEnd) {
        EXPECT_EQ(AskMeter(dialog, MTR_GETRANGE), AskMeter(dialog, MTR_GETPOS));  // full
        Screenshot(dialog, box.window, "progress-100");
        Answer(box, IDOK);
        box = ExpectBox(CatalogueText(1006), MB_ICONINFORMATION, {IDOK});
        EXPECT_TRUE(IsWindowVisible(dialog)) << "the progress dialog stays until the end";
        Answer(box, IDOK);
        EXPECT_EQ(0u, driver::WaitForExit(setup_));
        EXPECT_FALSE(Exists(record_));
    } else {
        Answer(box, IDOK);
        ExpectFailureEnd(dialog);
    }
    for (const char *name : c.installed)
        EXPECT_TRUE(Exists(Installed(name))) << name;  // nothing is rolled back
    for (const char *name : c.missing)
        EXPECT_FALSE(Exists(Installed(name))) << name;
}

}  // namespace
