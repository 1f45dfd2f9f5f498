// The documentation files' check and copy over media made by each test: presence and
// time stamps, the size estimate with SZDD headers, the copy block by block with its time
// stamps and meter steps, each failure's text, and a cancel in the middle.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/faults/faultclient.h"
#include "tests/support/boxes.h"
#include "base/catalogue.h"
#include "folder/paths/install_folder.h"
#include "folder/paths/paths.h"
#include "transfer/manifest.h"
#include "transfer/progress.h"
#include "tests/support/scenario.h"
#include "base/values.h"
#include "base/text.h"

namespace {

// Runs the manifest code in check mode (0) and copy mode (1) over seven small files and compares
// its result, the boxes shown, the global counters and the files left behind. The fixture points
// the engine's global paths, stamps and counters at a fresh pair of folders and puts recording
// window procedures in front of the progress dialog's meter and name line. A test then lays out
// the medium, spoils something, starts a BoxRecorder, calls the engine and asks Finish for the
// boxes. Since the engine's state is global to the process, a test relies on SetUp having reset
// it.
const FILETIME kSetupTime = {0x5A3B2C00, 0x01DA1F3E};  // the medium's stamp
const FILETIME kCopyTime = {0x11223300, 0x01D9E0A1};   // the extracted main program's

// The i / 251 term keeps the pattern from repeating after 256 bytes. Without it the copy's blocks
// of 15,360 bytes (60 * 256) would look alike, and a block written twice or in the wrong order
// would pass the comparison. The seed shifts the bytes by 7 a step, so files of equal size still
// differ.
std::string Content(size_t size, unsigned seed)
{
    std::string data(size, '\0');
    for (size_t i = 0; i < size; i++)
        data[i] = char((i * 31 + seed * 7 + i / 251) & 0xFF);
    return data;
}

// Creates or empties the file and reports success once the whole content, and the stamp if one is
// given, has been accepted. A null stamp leaves the time the system sets.
bool WriteWholeFile(const std::string &path, const std::string &data, const FILETIME *stamp)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    bool ok = WriteFile(file, data.data(), DWORD(data.size()), &written, nullptr) &&
              written == data.size();
    // The stamp follows the write on the same handle, because writing would move the last write
    // time again.
    if (stamp != nullptr)
        ok = ok && SetFileTime(file, nullptr, nullptr, stamp);
    CloseHandle(file);
    return ok;
}

// True for folders as well as files, as any attributes count.
bool Exists(const std::string &path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool SameTime(const FILETIME &a, const FILETIME &b)
{
    return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

// A catalogue text with its one %s filled in.
std::string TextWith(unsigned id, const std::string &argument)
{
    // A text without "%s" comes back unchanged, and the argument then goes unused.
    std::string text = CatalogueText(id);
    size_t at = text.find("%s");
    return at == std::string::npos ? text : text.replace(at, 2, argument);
}

// The order is the one in which the engine is expected to go through the files. The index also
// chooses a file's default size and its content seed in WriteMedium, so moving a name changes the
// sums and contents the tests expect.
const char *const kNames[] = {"README.TXT", "CORVEX.TXT", "LICENSE.TXT", "VENDOR.TXT",
                              "WHATSNEW.TXT", "FILE_ID.DIZ", "ORDER.TXT"};

// What the meter and the name line are told during a copy.
std::vector<WPARAM> meterPositions;
std::vector<std::string> namesShown;
// Lets a test act at the moment a given file's name appears, which is how the cancel test times
// its click. An empty function is skipped.
std::function<void(const std::string &)> onNameShown;
WNDPROC meterProc, nameProc;

// Notes the positions and passes each message on to the meter's own procedure, so the control
// behaves as it does without the recorder.
LRESULT CALLBACK RecordingMeter(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == MTR_SETPOS)
        meterPositions.push_back(wParam);
    return CallWindowProcA(meterProc, window, message, wParam, lParam);
}

LRESULT CALLBACK RecordingName(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The control handles the message first, so the new name is already in place when the hook
    // runs.
    LRESULT result = CallWindowProcA(nameProc, window, message, wParam, lParam);
    if (message == WM_SETTEXT) {
        namesShown.push_back(reinterpret_cast<const char *>(lParam));
        if (onNameShown)
            onNameShown(namesShown.back());
    }
    return result;
}

class Manifest : public testing::Test {
protected:
    // Runs once, before the first SetUp: the progress dialog cannot be created until the window
    // class of its meter is registered. The caption loaded here is the one ExpectOneBox looks for.
    static void SetUpTestSuite()
    {
        SetupInstance = GetModuleHandleA(nullptr);
        LoadStringA(SetupInstance, 1021, SetupCaption, sizeof SetupCaption);
        RegisterMeterClass(SetupInstance);
    }

    void SetUp() override
    {
        // The folder carries the test's name, so tests do not find each other's files.
        std::string base = scenario::FreshFolder(
            std::string("transfer-") + testing::UnitTest::GetInstance()->current_test_info()->name());
        medium_ = base + "medium\\";
        install_ = base + "install\\";
        CreateDirectoryA(medium_.c_str(), nullptr);
        CreateDirectoryA(install_.c_str(), nullptr);
        CopyText(SetupDir, sizeof SetupDir, medium_.c_str());
        CopyText(InstallPrefix, sizeof InstallPrefix, install_.c_str());
        // InstallDir gets the folder without its trailing separator, InstallPrefix the same folder
        // with it.
        CopyText(InstallDir, sizeof InstallDir, install_.substr(0, install_.size() - 1).c_str());
        SetupFileTime = kSetupTime;
        CopyFileTime = kCopyTime;
        // The tests compare these totals with exact sums, which hold only when counting starts
        // from zero.
        TotalKB = 0;
        CopiedBytes = CopyMark = ExtractSteps = 0;
        CancelFlag = 0;
        meterPositions.clear();
        namesShown.clear();
        onNameShown = nullptr;

        ProgressDialog = CreateDialogA(SetupInstance, MAKEINTRESOURCEA(IDD_PROGRESS), nullptr,
                                       ProgressDialogProc);
        ASSERT_NE(nullptr, ProgressDialog);
        HWND meter = GetDlgItem(ProgressDialog, IDC_PROGRESS_METER);
        SendMessageA(meter, MTR_SETRANGE, 1000, 0);
        // The previous procedure is kept because the recorder forwards to it. The range is set
        // before this, outside the recording.
        meterProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(meter, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RecordingMeter)));
        nameProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
            GetDlgItem(ProgressDialog, IDC_PROGRESS_NAME), GWLP_WNDPROC,
            reinterpret_cast<LONG_PTR>(RecordingName)));
        ShowWindow(ProgressDialog, SW_SHOW);
        // Names set while the dialog was being built and shown do not belong to the copy under
        // test.
        namesShown.clear();
    }

    void TearDown() override
    {
        DestroyWindow(ProgressDialog);
        CancelFlag = 0;
        onNameShown = nullptr;
    }

    // The seven files on the medium with the given sizes, each stamped with the medium's
    // time; the content of each is its own.
    void WriteMedium(std::map<std::string, size_t> sizes = {})
    {
        for (unsigned i = 0; i < 7; i++) {
            // A file not named in the map gets 1000 + 100 * its index: README.TXT has 1000 bytes
            // and ORDER.TXT, index 6, has 1600. A size of 0 must be given explicitly.
            size_t size = sizes.count(kNames[i]) ? sizes[kNames[i]] : 1000 + 100 * i;
            // A failed ASSERT leaves this helper but not the test that called it.
            ASSERT_TRUE(WriteWholeFile(medium_ + kNames[i], Content(size, i), &kSetupTime));
        }
    }

    // Stamps first: reading the copy may move its access time.
    void ExpectCopied(const char *name)
    {
        SCOPED_TRACE(name);
        ExpectStamped(install_ + name);
        ExpectSameBytes(scenario::ReadFile(medium_ + name), install_ + name);
    }

    // Sizes are compared first for a readable message. The contents are compared as a plain
    // condition, so a mismatch does not print thousands of raw bytes.
    static void ExpectSameBytes(const std::string &expected, const std::string &path)
    {
        std::string actual = scenario::ReadFile(path);
        EXPECT_EQ(expected.size(), actual.size()) << path;
        EXPECT_TRUE(expected == actual) << path << " differs";
    }

    // Takes the times from a directory lookup and expects the copy time in all three, not just in
    // the write time. The ASSERT keeps an unfilled `found` from being compared when the file is
    // missing.
    static void ExpectStamped(const std::string &path)
    {
        WIN32_FIND_DATAA found;
        ASSERT_EQ(0, FindFile(path.c_str(), &found)) << path;
        EXPECT_TRUE(SameTime(kCopyTime, found.ftCreationTime)) << "creation time of " << path;
        EXPECT_TRUE(SameTime(kCopyTime, found.ftLastAccessTime)) << "access time of " << path;
        EXPECT_TRUE(SameTime(kCopyTime, found.ftLastWriteTime)) << "write time of " << path;
    }

    // `icon` false: a box wider than the screen, whose icon cannot be seen.
    static void ExpectOneBox(const std::vector<SeenBox> &boxes, const std::string &text, HWND owner,
                             bool icon = true)
    {
        // Must stop here on another count, as the checks below index the first box.
        ASSERT_EQ(1u, boxes.size());
        EXPECT_EQ(text, boxes[0].text);
        EXPECT_EQ("Corvex Setup", boxes[0].caption);
        if (icon)
            EXPECT_EQ(UINT(MB_ICONERROR), boxes[0].icon);
        EXPECT_EQ(std::vector<int>{IDOK}, boxes[0].buttons);
        EXPECT_EQ(owner, boxes[0].owner);
    }

    std::string medium_, install_;
};

// ---- check mode ----

struct CheckCase {
    const char *name;
    std::function<void(const std::string &medium)> spoil;  // changes the medium
    bool accepted;
    unsigned textId;       // the box shown when refused
    const char *argument;
    DWORD bytes;           // TotalKB afterwards (a byte count during the checks)
};

// GoogleTest calls this to show a parameter in its messages, in place of a dump of the structure's
// bytes.
void PrintTo(const CheckCase &c, std::ostream *out) { *out << c.name; }

// Builds the 14 bytes in front of a compressed file: eight of signature, the mode, a zero byte and
// the expanded size. Another last signature byte makes a header that must not be recognized.
std::string SzddHeader(DWORD expanded, unsigned char lastSignatureByte = 0x33)
{
    std::string header = "SZDD\x88\xF0\x27";
    header += char(lastSignatureByte);
    header += "A";  // compression mode
    header += '\0';
    // The size goes in low byte first: 1,000,000 is 0x000F4240 and becomes 40 42 0F 00.
    for (int shift = 0; shift < 32; shift += 8)
        header += char(expanded >> shift & 0xFF);
    return header;
}

// Changes the last write time alone and leaves the content as it is. The file must exist already.
void Stamp(const std::string &path, FILETIME time)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    SetFileTime(file, nullptr, nullptr, &time);
    CloseHandle(file);
}

class ManifestCheck : public Manifest, public testing::WithParamInterface<CheckCase> {};

// The default medium's sizes: 1000, 1100, ... 1600 bytes.
constexpr DWORD kDefaultBytes = 1000 + 1100 + 1200 + 1300 + 1400 + 1500 + 1600;

// Each case starts from a complete medium and applies its one change, then runs check mode. The
// owner is a window of the test's own, so the box can be seen to belong to the window passed in.
// TotalKB is compared on refusal too, which shows how far the pass came.
TEST_P(ManifestCheck, AcceptsOnlyACompleteMediumWithTheSetupsStamp)
{
    const CheckCase &c = GetParam();
    WriteMedium();
    c.spoil(medium_);
    HWND owner = CreateWindowExA(0, "Static", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    BoxRecorder boxes;
    EXPECT_EQ(c.accepted, ProcessManifest(owner, 0));
    std::vector<SeenBox> seen = boxes.Finish();
    if (c.accepted)
        EXPECT_TRUE(seen.empty());
    else
        ExpectOneBox(seen, TextWith(c.textId, c.argument), owner);
    EXPECT_EQ(c.bytes, TotalKB);
    EXPECT_FALSE(Exists(install_ + "README.TXT")) << "the check wrote into the install folder";
    DestroyWindow(owner);
}

// The default medium adds up to 9100 bytes. In the refused cases the expected sum covers the files
// before the bad one, so the bad file itself is not counted: a fault in the fourth file leaves
// 3300, in the third 2100, in the first 0.
INSTANTIATE_TEST_SUITE_P(
    Media, ManifestCheck,
    testing::Values(
        CheckCase{"Complete", [](const std::string &) {}, true, 0, "", kDefaultBytes},
        CheckCase{"SzddCountsItsExpandedSize",
                  [](const std::string &m) {
                      // The file is 100 bytes long, 14 of header and 86 of data, yet counts as
                      // 1,000,000, giving 1,008,100 in total.
                      WriteWholeFile(m + "README.TXT", SzddHeader(1000000) + Content(86, 1), &kSetupTime);
                  },
                  true, 0, "", kDefaultBytes - 1000 + 1000000},
        CheckCase{"ShortOrUnsignedHeadersCountTheirSize",
                  [](const std::string &m) {
                      // One byte short of a full header, so the expanded size cannot be taken from
                      // it and the file counts as 13 bytes.
                      WriteWholeFile(m + "README.TXT", SzddHeader(1000000).substr(0, 13), &kSetupTime);
                      // Full length but with a wrong eighth signature byte, so it counts as its
                      // own 14 bytes. The total is 9100 - 2100 + 27 = 7027.
                      WriteWholeFile(m + "CORVEX.TXT", SzddHeader(1000000, 0x34), &kSetupTime);
                  },
                  true, 0, "", kDefaultBytes - 1000 - 1100 + 13 + 14},
        CheckCase{"EmptyFileCountsNothing",
                  [](const std::string &m) { WriteWholeFile(m + "ORDER.TXT", "", &kSetupTime); },
                  true, 0, "", kDefaultBytes - 1600},
        CheckCase{"MissingFileIsNamedAndEndsThePass",
                  [](const std::string &m) {
                      DeleteFileA((m + "VENDOR.TXT").c_str());
                      Stamp(m + "WHATSNEW.TXT", {0, 0});  // not looked at any more
                  },
                  false, 1013, "VENDOR.TXT", 1000 + 1100 + 1200},
        CheckCase{"StampOffByOneUnitIsRefused",
                  [](const std::string &m) {
                      FILETIME later = kSetupTime;
                      later.dwLowDateTime++;  // 100 ns
                      Stamp(m + "LICENSE.TXT", later);
                  },
                  false, 1023, "LICENSE.TXT", 1000 + 1100},
        CheckCase{"StampOffInTheHighHalfIsRefused",
                  [](const std::string &m) {
                      FILETIME other = kSetupTime;
                      // One unit of the high half is 2^32 * 100 ns, about 429 seconds. A
                      // comparison of the low halves alone would find the stamps equal.
                      other.dwHighDateTime--;
                      Stamp(m + "README.TXT", other);
                  },
                  false, 1023, "README.TXT", 0}),
    [](const testing::TestParamInfo<CheckCase> &info) { return std::string(info.param.name); });

// ---- copy mode ----

TEST_F(Manifest, CopiesEveryFileWholeWithTheCopyTime)
{
    // Empty, exactly one block (then a read of 0), one byte more, several blocks.
    WriteMedium({{"README.TXT", 0}, {"CORVEX.TXT", CopyBufferSize}, {"LICENSE.TXT", CopyBufferSize + 1},
                 {"WHATSNEW.TXT", 4 * CopyBufferSize + 77}});
    BoxRecorder boxes;
    EXPECT_TRUE(ProcessManifest(ProgressDialog, 1));
    EXPECT_TRUE(boxes.Finish().empty());
    for (const char *name : kNames)
        ExpectCopied(name);
    // ReadFile also returns an empty string for a file it cannot read. That the empty copy exists
    // is shown by the stamp check inside ExpectCopied.
    EXPECT_EQ(0u, scenario::ReadFile(install_ + "README.TXT").size());
    // Each name is shown once and in order, the empty file's included.
    EXPECT_EQ(std::vector<std::string>(std::begin(kNames), std::end(kNames)), namesShown);
    // Written out in numbers, so a change of CopyBufferSize from 15,360 shows up here. The files
    // not named above keep their default sizes of 1300, 1500 and 1600, and the sum is 96,638.
    EXPECT_EQ(DWORD(0 + 15360 + 15361 + 1300 + 4 * 15360 + 77 + 1500 + 1600), CopiedBytes);
}

TEST_F(Manifest, ReplacesAnEarlierCopy)
{
    WriteMedium();
    // The old file is far longer than the new 1100 bytes, so a target that was overwritten without
    // being emptied would keep a tail and fail the size comparison.
    ASSERT_TRUE(WriteWholeFile(install_ + "CORVEX.TXT", Content(50000, 9), nullptr));
    EXPECT_TRUE(ProcessManifest(ProgressDialog, 1));
    ExpectCopied("CORVEX.TXT");
}

TEST_F(Manifest, NeverCopiesAFileOntoItself)
{
    // The medium's own folder under another spelling: creating the target would empty
    // the source.
    WriteMedium();
    std::string readme = scenario::ReadFile(medium_ + "README.TXT");
    // An unreadable source would give an empty string here and again at the end, and the last
    // comparison would then prove nothing.
    ASSERT_FALSE(readme.empty());
    std::string spelling = medium_;
    CharUpperA(&spelling[0]);
    // Upper case and forward slashes name the same folder to Windows but differ as text, so a
    // plain string comparison of source and target would not notice that they are one file.
    for (char &c : spelling)
        if (c == '\\')
            c = '/';
    lstrcpyA(InstallPrefix, spelling.c_str());
    BoxRecorder boxes;
    EXPECT_FALSE(ProcessManifest(ProgressDialog, 1));
    // The box names the target in the spelling the prefix had, not the medium's.
    ExpectOneBox(boxes.Finish(), TextWith(1018, spelling + "README.TXT"), ProgressDialog);
    EXPECT_EQ(readme, scenario::ReadFile(medium_ + "README.TXT"));
}

TEST_F(Manifest, MeterStepsEveryTenKilobytesAcrossFiles)
{
    // Sizes not named are 0. The copy reads blocks of 15,360 bytes; the meter steps when
    // the total reaches the last mark + 10,240, to the total / 10,240 + the engine's 37.
    struct Case {
        const char *what;
        std::map<std::string, size_t> sizes;
        std::vector<WPARAM> positions;
        DWORD mark;
    } const cases[] = {
        // 15,360 steps; 25,000 stays below 15,360 + 10,240; 26,000 steps; 31,000 does
        // not; 46,360 steps and 51,000 does not.
        {"block by block",
         {{"README.TXT", 15360}, {"CORVEX.TXT", 9640}, {"LICENSE.TXT", 1000},
          {"WHATSNEW.TXT", 5000}, {"FILE_ID.DIZ", 20000}},
         {38, 39, 41}, 46360},
        {"exactly one unit", {{"README.TXT", 10240}}, {38}, 10240},
        {"a first file between 10,000 and 10,239", {{"README.TXT", 10100}}, {}, 0},
        // 10,000, 20,000, 30,000: only 20,000 is a unit past the mark 0.
        {"three files of 10,000",
         {{"README.TXT", 10000}, {"CORVEX.TXT", 10000}, {"LICENSE.TXT", 10000}}, {38}, 20000},
        // Mark 15,360; 25,360 and 25,599 are 10,000 and 10,239 past it, no step; 30,240 is.
        {"steps ending just short of a unit past the mark",
         {{"README.TXT", 15360}, {"CORVEX.TXT", 10000}, {"LICENSE.TXT", 239},
          {"WHATSNEW.TXT", 4641}},
         {38, 39}, 30240},
    };
    // Added to each position: 15,360 / 10,240 is 1 and gives 38, 26,000 gives 39, and 46,360 gives
    // 41. Position 40 is passed over because a single step can cross more than one unit.
    ExtractSteps = 37;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::map<std::string, size_t> sizes;
        // Zeros are filled in explicitly, since WriteMedium would give a file missing from the map
        // its default size and shift the totals.
        for (const char *name : kNames)
            sizes[name] = c.sizes.count(name) ? c.sizes.at(name) : 0;
        WriteMedium(sizes);
        // The counters run on across files, so each case has to begin again at zero. The files of
        // the case before are simply overwritten.
        CopiedBytes = CopyMark = 0;
        meterPositions.clear();
        DWORD total = 0;
        for (const auto &entry : sizes)
            total += DWORD(entry.second);
        EXPECT_TRUE(ProcessManifest(ProgressDialog, 1));
        EXPECT_EQ(c.positions, meterPositions);
        EXPECT_EQ(total, CopiedBytes);
        EXPECT_EQ(c.mark, CopyMark);
    }
}

TEST_F(Manifest, CopyChecksTheMediumAgain)
{
    WriteMedium();
    // VENDOR.TXT is the fourth file, so three have been copied when the stamp is found wrong. The
    // check comes before the target is created, which is why no VENDOR.TXT appears in the install
    // folder.
    Stamp(medium_ + "VENDOR.TXT", {1, 0});
    BoxRecorder boxes;
    EXPECT_FALSE(ProcessManifest(ProgressDialog, 1));
    ExpectOneBox(boxes.Finish(), TextWith(1023, "VENDOR.TXT"), ProgressDialog);
    ExpectCopied("LICENSE.TXT");  // files before the failing one stay copied
    EXPECT_FALSE(Exists(install_ + "VENDOR.TXT"));
}

TEST_F(Manifest, TargetThatCannotBeCreatedIsNamedByItsPath)
{
    // A read-only file would do on Windows; Wine running as root writes it anyway, so a
    // folder of the target's name stands in for a target that cannot be created.
    WriteMedium();
    ASSERT_TRUE(CreateDirectoryA((install_ + "CORVEX.TXT").c_str(), nullptr));
    BoxRecorder boxes;
    EXPECT_FALSE(ProcessManifest(ProgressDialog, 1));
    ExpectOneBox(boxes.Finish(), TextWith(1018, install_ + "CORVEX.TXT"), ProgressDialog);
    ExpectCopied("README.TXT");
    // The pass ends at the failing file, so the third file is never begun.
    EXPECT_FALSE(Exists(install_ + "LICENSE.TXT"));
}

TEST_F(Manifest, SourceThatCannotBeOpenedIsNamedByItsPath)
{
    WriteMedium();
    // A share mode of 0 makes another open of the file fail while this handle lives. A directory
    // lookup still works, so the file passes the presence and stamp check and the failure comes
    // from opening it, with text 1018 instead of 1013 or 1023.
    HANDLE held = CreateFileA((medium_ + "CORVEX.TXT").c_str(), GENERIC_READ, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    BoxRecorder boxes;
    EXPECT_FALSE(ProcessManifest(ProgressDialog, 1));
    CloseHandle(held);
    ExpectOneBox(boxes.Finish(), TextWith(1018, medium_ + "CORVEX.TXT"), ProgressDialog);
    ExpectCopied("README.TXT");
    // The source is opened before the target is created, so a failed open leaves no empty file
    // behind.
    EXPECT_FALSE(Exists(install_ + "CORVEX.TXT"));
}

TEST_F(Manifest, CopyWhoseStampIsRefusedFailsAsAWriteAndIsNamed)
{
    // A documentation file without the stamp is not the medium's file; the system refuses
    // the third copy's stamp.
    WriteMedium();
    // Armed after WriteMedium, which makes seven SetFileTime calls of its own. Counted from here,
    // the third call is the one for the third file, LICENSE.TXT.
    ASSERT_TRUE(faults::FailInThisProcess("SetFileTime", 3));
    BoxRecorder boxes;
    EXPECT_FALSE(ProcessManifest(ProgressDialog, 1));
    // The box carries the text for a failed write and the target's path, although the bytes
    // themselves were written.
    ExpectOneBox(boxes.Finish(), TextWith(1019, install_ + "LICENSE.TXT"), ProgressDialog);
    ExpectCopied("CORVEX.TXT");
    EXPECT_FALSE(Exists(install_ + "VENDOR.TXT"));
}

// The server end of a pipe that hangs up as soon as the copy has opened it: the copy's
// first read fails.
DWORD WINAPI HangUp(void *pipe)
{
    ConnectNamedPipe(pipe, nullptr);  // also returns when the client came first
    DisconnectNamedPipe(pipe);
    // The thread closes the server end, so the test closes just the thread's handle.
    CloseHandle(pipe);
    return 0;
}

TEST_F(Manifest, ReadErrorEndsTheCopyWithoutWritingForIt)
{
    const char *source = "\\\\.\\pipe\\cx-transfer-read-error";
    // A pipe can be opened by path like a file, but its read can be made to fail on demand.
    // Outbound means that the server writes and the client, here the copy, reads.
    HANDLE pipe = CreateNamedPipeA(source, PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1,
                                   65536, 65536, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, pipe);
    HANDLE server = CreateThread(nullptr, 0, HangUp, pipe, 0, nullptr);
    std::string target = install_ + "README.TXT";
    // Calls the copy of a single file directly, as a pipe cannot lie in the medium's folder. A
    // failed read returns the same code as a source that cannot be opened.
    EXPECT_EQ(COPY_NO_SOURCE, CopyWithProgress(source, target.c_str()));
    WaitForSingleObject(server, INFINITE);
    CloseHandle(server);

    // The target was created, nothing was written for the failed read, and it is not
    // stamped as a finished copy.
    WIN32_FIND_DATAA found;
    ASSERT_EQ(0, FindFile(target.c_str(), &found));
    EXPECT_EQ(0u, found.nFileSizeLow);
    EXPECT_FALSE(SameTime(kCopyTime, found.ftLastWriteTime));
    EXPECT_EQ(0u, CopiedBytes);
    BoxRecorder boxes;
    // The code is turned into a box in a separate step, which names the source and not the target.
    EXPECT_FALSE(ReportCopyResult(COPY_NO_SOURCE, source, target.c_str()));
    ExpectOneBox(boxes.Finish(), TextWith(1018, source), ProgressDialog);
}

TEST_F(Manifest, CancelWhileTheThirdFileIsCopiedStopsAfterTheFourthsFirstBlock)
{
    // 40,000 bytes take three blocks, 15,360 + 15,360 + 9280, so a file stopped after its first
    // block is clearly shorter than a finished one.
    std::map<std::string, size_t> sizes;
    for (const char *name : kNames)
        sizes[name] = 40000;
    WriteMedium(sizes);
    // The click comes while the third file is copied; it is handled at the next drain.
    onNameShown = [](const std::string &name) {
        // Posted, not sent: the message waits in the queue until the copy next handles messages.
        // The third file is therefore finished, and the cancel takes effect once the fourth has
        // its first block.
        if (name == "LICENSE.TXT")
            PostMessageA(ProgressDialog, WM_COMMAND, IDCANCEL, 0);
    };
    // The recorder answers the confirmation with Yes. No failure box may follow, as a cancel is
    // not an error to report.
    BoxRecorder boxes({IDYES});
    EXPECT_FALSE(ProcessManifest(ProgressDialog, 1));
    std::vector<SeenBox> seen = boxes.Finish();
    ASSERT_EQ(1u, seen.size()) << "only the confirmation may be shown";
    EXPECT_EQ(CatalogueText(1005), seen[0].text);
    EXPECT_EQ(1, CancelFlag);

    ExpectCopied("README.TXT");
    ExpectCopied("CORVEX.TXT");
    ExpectCopied("LICENSE.TXT");
    // The file cut short still receives the copy time, unlike the target of a failed read.
    ExpectStamped(install_ + "VENDOR.TXT");
    // Seed 3 is the index of VENDOR.TXT in kNames, the seed WriteMedium used for it.
    ExpectSameBytes(Content(40000, 3).substr(0, CopyBufferSize), install_ + "VENDOR.TXT");
    for (const char *name : {"WHATSNEW.TXT", "FILE_ID.DIZ", "ORDER.TXT"})
        EXPECT_FALSE(Exists(install_ + name)) << name;
}

TEST_F(Manifest, PathsTooLongAreRefusedWholeNeverCut)
{
    WriteMedium();
    // 252 + 10 characters: more than a path may hold.
    std::string longPrefix = "C:\\" + std::string(248, 'a') + "\\";
    ASSERT_EQ(252u, longPrefix.size());
    CopyText(InstallPrefix, sizeof InstallPrefix, longPrefix.c_str());
    BoxRecorder boxes;
    EXPECT_FALSE(ProcessManifest(ProgressDialog, 1));
    // The target is named in full, so the box becomes wider than the screen and its icon is left
    // out of the comparison.
    ExpectOneBox(boxes.Finish(), TextWith(1018, longPrefix + "README.TXT"), ProgressDialog, false);

    // 254 characters and 10 more for README.TXT make 264, above the 260 of MAX_PATH. In check mode
    // such a file is reported as missing, by its name alone.
    std::string longMedium = "C:\\" + std::string(250, 'm') + "\\";
    CopyText(SetupDir, sizeof SetupDir, longMedium.c_str());
    BoxRecorder again;
    EXPECT_FALSE(ProcessManifest(ProgressDialog, 0));
    ExpectOneBox(again.Finish(), TextWith(1013, "README.TXT"), ProgressDialog);
}

// ---- the pieces ----

TEST_F(Manifest, FindFileTellsFilesAndFoldersFromNothing)
{
    WriteMedium();
    WIN32_FIND_DATAA found = {};
    EXPECT_EQ(0, FindFile((medium_ + "ORDER.TXT").c_str(), &found));
    EXPECT_EQ(1600u, found.nFileSizeLow);
    EXPECT_TRUE(SameTime(kSetupTime, found.ftLastWriteTime));
    // The trailing separator is taken off because a Windows file search does not accept a path
    // that ends in one.
    EXPECT_EQ(0, FindFile(install_.substr(0, install_.size() - 1).c_str(), &found));
    // The result is 0 when something was found and 1 when not, the reverse of a truth value.
    EXPECT_EQ(1, FindFile((medium_ + "NOTHERE.TXT").c_str(), &found));
}

// Calls the reporting step alone, with paths that need not exist. Code 0 and the unlisted 1234
// both count as success and show no box. 1017 and 1018 share a text and differ in the path put
// into it, while 1019 has its own.
TEST_F(Manifest, ReportCopyResultNamesTheRightPath)
{
    struct Case {
        unsigned code;
        bool result;
        unsigned textId;
        const char *path;
    } const cases[] = {
        {0, true, 0, nullptr},
        {1017, false, 1018, "C:\\medium\\A.TXT"},  // the source, with the text of 1018
        {1018, false, 1018, "C:\\target\\A.TXT"},
        {1019, false, 1019, "C:\\target\\A.TXT"},
        {1234, true, 0, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        BoxRecorder boxes;
        EXPECT_EQ(c.result, ReportCopyResult(c.code, "C:\\medium\\A.TXT", "C:\\target\\A.TXT"));
        std::vector<SeenBox> seen = boxes.Finish();
        if (c.result)
            EXPECT_TRUE(seen.empty());
        else
            ExpectOneBox(seen, TextWith(c.textId, c.path), ProgressDialog);
    }
}

}  // namespace
