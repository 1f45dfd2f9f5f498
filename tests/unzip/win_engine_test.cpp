// What only the Windows side of the engine shows, under Wine: the archive's sharing mode,
// the local-time stamp, OEM names created under their ANSI form, the queue drain with
// CancelFlag, the captionless error box, device names refused,
// and (under code page 932, run as unzip_windows_dbcs) double-byte names kept whole.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/faults/faultclient.h"
#include "tests/support/boxes.h"
#include "unzip/engine.h"
#include "base/messages.h"
#include "base/progress_messages.h"
#include "base/values.h"
#include "base/textids.h"

namespace {

// The archives made by make-fixtures.sh with the native cxzip (every entry stored, stamped
// 2024-07-15 12:00).
std::string Fixture(const std::string &name)
{
    return std::string(CX_FIXTURES) + name;
}

class Scratch {
public:
    Scratch()
    {
        char temp[MAX_PATH];
        GetTempPathA(sizeof temp, temp);
        static int serial;
        path_ = std::string(temp) + "cxunzip-" + std::to_string(GetCurrentProcessId()) + "-" +
                std::to_string(++serial);
        CreateDirectoryA(path_.c_str(), nullptr);
        CreateDirectoryA((path_ + "\\out").c_str(), nullptr);
    }
    ~Scratch() { RemoveTree(path_); }
    static void RemoveTree(const std::string &folder)
    {
        WIN32_FIND_DATAA found;
        HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &found);
        while (h != INVALID_HANDLE_VALUE) {
            std::string name = found.cFileName;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                if (name != "." && name != "..")
                    RemoveTree(folder + "\\" + name);
            } else {
                DeleteFileA((folder + "\\" + name).c_str());
            }
            if (!FindNextFileA(h, &found)) {
                FindClose(h);
                break;
            }
        }
        RemoveDirectoryA(folder.c_str());
    }
    // Names of the files directly in `folder` below the scratch folder, sorted.
    std::vector<std::string> Files(const std::string &folder) const
    {
        std::vector<std::string> names;
        WIN32_FIND_DATAA found;
        HANDLE h = FindFirstFileA((*this / folder + "\\*").c_str(), &found);
        while (h != INVALID_HANDLE_VALUE) {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                names.push_back(found.cFileName);
            if (!FindNextFileA(h, &found)) {
                FindClose(h);
                break;
            }
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string operator/(const std::string &name) const { return path_ + "\\" + name; }
    // A fixture copied in under its own name.
    void Copy(const std::string &fixture) const
    {
        EXPECT_TRUE(CopyFileA(Fixture(fixture).c_str(), (*this / fixture).c_str(), FALSE)) << Fixture(fixture);
    }
    void Write(const std::string &name, const std::string &bytes) const
    {
        HANDLE h = CreateFileA((*this / name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        WriteFile(h, bytes.data(), DWORD(bytes.size()), &written, nullptr);
        CloseHandle(h);
    }

private:
    std::string path_;
};

std::string ReadAll(const std::string &path)
{
    std::string bytes;
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    char buffer[4096];
    DWORD n = 0;
    while (h != INVALID_HANDLE_VALUE && ReadFile(h, buffer, sizeof buffer, &n, nullptr) && n > 0)
        bytes.append(buffer, n);
    CloseHandle(h);
    return bytes;
}

bool FileExists(const std::string &path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The stand-in for the progress dialog: records what the engine sends and runs the
// current test's action on each PDM_PROGRESS.
struct OwnerRecord {
    std::vector<std::string> names;
    int reports = 0;
    void (*onProgress)(int report) = nullptr;
} Owner;

LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case PDM_SETNAME:
        Owner.names.push_back(reinterpret_cast<const char *>(lParam));
        return 0;
    case PDM_PROGRESS:
        if (Owner.onProgress)
            Owner.onProgress(++Owner.reports);
        return CancelFlag;
    case WM_APP:
        CancelFlag = 1;  // as the dialog's confirmed Cancel does
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

std::vector<std::string> Shown;
void Collect(const char *text)
{
    Shown.push_back(text);
}

class WindowsEngine : public testing::Test {
protected:
    void SetUp() override
    {
        SetupInstance = GetModuleHandleA(nullptr);
        WNDCLASSA wc = {};
        wc.lpfnWndProc = OwnerProc;
        wc.hInstance = SetupInstance;
        wc.lpszClassName = "CxEngineOwner";
        RegisterClassA(&wc);
        owner = CreateWindowA("CxEngineOwner", "owner", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                              nullptr, SetupInstance, nullptr);
        Owner = OwnerRecord();
        Shown.clear();
        EngineMessageSink = Collect;
        CancelFlag = 0;
    }
    void TearDown() override
    {
        EngineMessageSink = nullptr;
        CancelFlag = 0;
        DestroyWindow(owner);
    }
    int Extract(const std::string &archive, const std::string &out, int keepFolders = 0,
                NameListNode *nameList = nullptr, uint16_t reportCrcErrors = 0)
    {
        options = ExtractOptions{};
        options.reportCrcErrors = reportCrcErrors;
        options.archivePath = archive.c_str();
        options.outputFolder = out.c_str();
        options.keepFolders = keepFolders;
        options.nameList = nameList;
        options.ownerWindow = owner;
        EXPECT_EQ(ExtractArchive(&options), 1);
        return options.resultCode;
    }
    HWND owner = nullptr;
    ExtractOptions options{};
    Scratch scratch;
};

std::string ArchivePath;
DWORD WriteOpenError, ReadOpenError;

TEST_F(WindowsEngine, ArchiveIsReadDenyingOthersWrite)
{
    scratch.Copy("a.zip");
    ArchivePath = scratch / "a.zip";
    Owner.onProgress = [](int) {
        HANDLE w = CreateFileA(ArchivePath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, 0, nullptr);
        WriteOpenError = w == INVALID_HANDLE_VALUE ? GetLastError() : 0;
        CloseHandle(w);
        HANDLE r = CreateFileA(ArchivePath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, 0, nullptr);
        ReadOpenError = r == INVALID_HANDLE_VALUE ? GetLastError() : 0;
        CloseHandle(r);
    };
    EXPECT_EQ(Extract(ArchivePath, scratch / "out"), 0);
    EXPECT_EQ(WriteOpenError, DWORD(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(ReadOpenError, 0u);

    // A writer holding the archive keeps the engine out.
    HANDLE writer = CreateFileA(ArchivePath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    EXPECT_EQ(Extract(ArchivePath, scratch / "out"), EXTRACT_FAILED);
    CloseHandle(writer);
    char oem[MAX_PATH];
    CharToOemA(ArchivePath.c_str(), oem);
    char expected[MessageBufferSize];
    wsprintfA(expected, LoadMessage(TEXT_CANNOT_OPEN_INPUT), oem);
    EXPECT_EQ(Shown, std::vector<std::string>{expected});
}

TEST_F(WindowsEngine, StampsTheEntryTimeAsLocalTimeAndCreatesOemNamesInAnsi)
{
    scratch.Copy("umlaut.zip");
    EXPECT_EQ(Extract(scratch / "umlaut.zip", scratch / "out"), 0);
    EXPECT_EQ(Owner.names, std::vector<std::string>{"\x81""ber.txt"});

    std::string created = scratch / "out\\\xfc""ber.txt";  // "über" in code page 1252
    HANDLE h = CreateFileA(created.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    FILETIME written, local;
    GetFileTime(h, nullptr, nullptr, &written);
    CloseHandle(h);
    FileTimeToLocalFileTime(&written, &local);
    SYSTEMTIME st;
    FileTimeToSystemTime(&local, &st);
    EXPECT_EQ(st.wYear, 2024);
    EXPECT_EQ(st.wMonth, 7);
    EXPECT_EQ(st.wDay, 15);
    EXPECT_EQ(st.wHour, 12);
    EXPECT_EQ(st.wMinute, 0);
}

// A stamp the system refuses at any of its three steps leaves a file that is not the
// archive's: the write has failed (text 1036 with its path), and the file goes.
TEST_F(WindowsEngine, ARefusedStampFailsAsAWriteAndLeavesNoFile)
{
    for (const char *call : {"DosDateTimeToFileTime", "LocalFileTimeToFileTime", "SetFileTime"}) {
        Scratch here;
        here.Copy("two.zip");
        Shown.clear();
        // The second entry's stamp is refused: the first stays, whole and stamped.
        ASSERT_TRUE(faults::FailInThisProcess(call, 2)) << call;
        EXPECT_EQ(Extract(here / "two.zip", here / "out"), EXTRACT_FAILED) << call;
        char expected[MessageBufferSize];
        wsprintfA(expected, LoadMessage(TEXT_WRITE_FAILED), (here / "out\\two.bin").c_str());
        EXPECT_EQ(Shown, std::vector<std::string>{expected}) << call;
        EXPECT_EQ(here.Files("out"), std::vector<std::string>{"one.txt"}) << call;
    }
}

// two.zip (100,205 bytes) is read in two fills of the read-ahead buffer: the first holds
// the headers, one.txt and two.bin's first chunks, the second is made for the chunk of
// two.bin that runs past the first's end. A read the system fails at either ends the run
// with text 1037 and leaves no file of the entry being written; there is no third read.
TEST_F(WindowsEngine, AFailedReadOfTheArchiveEndsTheRunWithText1037)
{
    struct Case {
        long call;  // of _lread
        int result;
        std::vector<std::string> files;
    } cases[] = {
        {1, EXTRACT_FAILED, {}},
        {2, EXTRACT_FAILED, {"one.txt"}},
        {3, 0, {"one.txt", "two.bin"}},
    };
    for (const Case &c : cases) {
        Scratch here;
        here.Copy("two.zip");
        Shown.clear();
        ASSERT_TRUE(faults::FailInThisProcess("_lread", c.call)) << c.call;
        EXPECT_EQ(Extract(here / "two.zip", here / "out"), c.result) << c.call;
        std::vector<std::string> shown;
        if (c.result != 0) {
            char expected[MessageBufferSize];
            wsprintfA(expected, LoadMessage(TEXT_READ_FAILED), (here / "two.zip").c_str());
            shown.push_back(expected);
        }
        EXPECT_EQ(Shown, shown) << c.call;
        EXPECT_EQ(here.Files("out"), c.files) << c.call;
    }
    ASSERT_TRUE(faults::FailInThisProcess("_lread", 0));  // no call fails from here on
}

TEST_F(WindowsEngine, CancelFlagSetWhileTheQueueIsDrainedEndsTheRun)
{
    scratch.Copy("two.zip");
    static HWND target;
    target = owner;
    // At the first report of entry two's data, the "Cancel" message is posted; the drain
    // that follows handles it.
    Owner.onProgress = [](int report) {
        if (report == 3)
            PostMessageA(target, WM_APP, 0, 0);
    };
    EXPECT_EQ(Extract(scratch / "two.zip", scratch / "out"), EXTRACT_CANCELLED);
    EXPECT_TRUE(Shown.empty());
    EXPECT_TRUE(FileExists(scratch / "out\\one.txt"));
    EXPECT_FALSE(FileExists(scratch / "out\\two.bin"));
}

TEST_F(WindowsEngine, ErrorBoxHasNoCaptionOfItsOwnAndIsOwnedByTheOwnerWindow)
{
    EngineMessageSink = nullptr;
    scratch.Write("short.zip", "PK\x03\x04short");
    BoxRecorder boxes({IDOK});
    EXPECT_EQ(Extract(scratch / "short.zip", scratch / "out"), EXTRACT_FAILED);
    SeenBox box = boxes.FinishOne();
    char expected[MessageBufferSize];
    wsprintfA(expected, LoadMessage(TEXT_READ_FAILED), (scratch / "short.zip").c_str());
    EXPECT_EQ(box.text, expected);
    EXPECT_NE(box.caption, SetupCaption);
    EXPECT_EQ(box.caption, "Fehler");  // the system's default caption on a German Windows
    EXPECT_EQ(box.owner, owner);
    EXPECT_EQ(box.icon, UINT(MB_ICONERROR));
    EXPECT_EQ(box.buttons, std::vector<int>{IDOK});
}

std::string CannotCreate(const std::string &name)
{
    char text[MessageBufferSize];
    wsprintfA(text, LoadMessage(TEXT_CANNOT_CREATE_OUTPUT), name.c_str());
    return text;
}

TEST_F(WindowsEngine, DeviceNamesAndStreamsAreRefusedBeforeAnythingIsOpened)
{
    struct Case {
        const char *stored;
        int keepFolders;
        const char *refused;  // below the output folder
    } cases[] = {
        {"NUL", 0, "NUL"},
        {"nul.txt", 0, "nul.txt"},
        {"AUX", 0, "AUX"},
        {"COM1", 0, "COM1"},
        {"CON", 0, "CON"},
        {"LPT1.dat", 0, "LPT1.dat"},
        {"dir/Lpt9.x.y", 0, "Lpt9.x.y"},
        {"CONIN$", 0, "CONIN$"},
        {"conout$.txt", 0, "conout$.txt"},
        {"prn .txt", 0, "prn .txt"},
        {"a.txt:hidden", 0, "a.txt:hidden"},
        {"nul\\a.txt", 1, "nul\\a.txt"},
        {"dir/com2.txt/b.txt", 1, "dir\\com2.txt\\b.txt"},
        // Code page 850's superscripts one and two, which the conversion to ANSI keeps.
        {"COM\xFB", 0, "COM\xFB"},
        {"lpt\xFD.txt", 0, "lpt\xFD.txt"},
    };
    // Archive dev-N.zip holds 0before.txt and the N-th name of the table.
    for (size_t i = 0; i < std::size(cases); i++) {
        const Case &c = cases[i];
        Shown.clear();
        std::string archive = "dev-" + std::to_string(i) + ".zip";
        scratch.Copy(archive);
        EXPECT_EQ(Extract(scratch / archive, scratch / "out", c.keepFolders), EXTRACT_FAILED) << c.stored;
        EXPECT_EQ(Shown, std::vector<std::string>{CannotCreate(scratch / "out\\" + c.refused)}) << c.stored;
        EXPECT_EQ(scratch.Files("out"), std::vector<std::string>{"0before.txt"}) << c.stored;
        DeleteFileA((scratch / "out\\0before.txt").c_str());
    }
    // Names that only look like devices are files; only the last component counts
    // when folders are not kept.
    Shown.clear();
    scratch.Copy("near.zip");
    EXPECT_EQ(Extract(scratch / "near.zip", scratch / "out"), 0);
    EXPECT_TRUE(Shown.empty());
    EXPECT_EQ(scratch.Files("out"),
              (std::vector<std::string>{"COM10", "console.txt", "last.txt", "nul_", "x.nul"}));
}

TEST_F(WindowsEngine, ALeadingSeparatorStaysInTheCurrentFolder)
{
    scratch.Copy("root.zip");  // "\\cxunzip-root-probe.txt" and "/cxunzip-root-probe2.txt"
    char saved[MAX_PATH];
    GetCurrentDirectoryA(sizeof saved, saved);
    ASSERT_TRUE(SetCurrentDirectoryA((scratch / "out").c_str()));
    int code = Extract(scratch / "root.zip", "");
    SetCurrentDirectoryA(saved);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(scratch.Files("out"),
              (std::vector<std::string>{"cxunzip-root-probe.txt", "cxunzip-root-probe2.txt"}));
    std::string root = (scratch / "out").substr(0, 3);  // the drive's root, "C:\"
    EXPECT_FALSE(FileExists(root + "cxunzip-root-probe.txt"));
    EXPECT_FALSE(FileExists(root + "cxunzip-root-probe2.txt"));
    DeleteFileA((root + "cxunzip-root-probe.txt").c_str());
    DeleteFileA((root + "cxunzip-root-probe2.txt").c_str());
}

// Code page 932: "表" is 95 5C, "十" 8F 5C, "ソ" 83 5C; each trail byte is a backslash.
#define HYO "\x95\x5c"
#define JUU "\x8f\x5c"
#define SO "\x83\x5c"

class WindowsDoubleByte : public WindowsEngine {
protected:
    void SetUp() override
    {
        if (GetACP() != 932 || GetOEMCP() != 932) {
            if (GetEnvironmentVariableA("CX_EXPECT_DBCS", nullptr, 0) != 0)
                FAIL() << "code pages " << GetACP() << "/" << GetOEMCP()
                       << ": the test needs the ja_JP locale (LOCPATH, LC_ALL)";
            GTEST_SKIP() << "runs under code page 932 (unzip_windows_dbcs)";
        }
        WindowsEngine::SetUp();
    }
};

TEST_F(WindowsDoubleByte, NamesKeepTheirIdentity)
{
    // The trail byte at the end of "ソ" is no folder entry; "表\" (a backslash after it) is.
    // j.zip: 表.txt "hyo", 表\ (a folder entry), 十.txt "juu", ソ "so", dir/表.
    scratch.Copy("j.zip");
    EXPECT_EQ(Extract(scratch / "j.zip", scratch / "out"), 0);
    EXPECT_TRUE(Shown.empty());
    EXPECT_EQ(Owner.names, (std::vector<std::string>{HYO ".txt", JUU ".txt", SO, HYO}));
    EXPECT_EQ(scratch.Files("out"), (std::vector<std::string>{SO, JUU ".txt", HYO, HYO ".txt"}));
    EXPECT_EQ(ReadAll(scratch / "out\\" HYO ".txt"), "hyo");
    EXPECT_EQ(ReadAll(scratch / "out\\" JUU ".txt"), "juu");
}

TEST_F(WindowsDoubleByte, ANameEndingInALoneLeadByteIsRefused)
{
    // lone.zip: aaa.txt, then "x" and the lead byte 0x81 with no second byte. Converted,
    // the lead byte would take the terminator for its second byte and read on into what
    // the buffer held before, aaa.txt's longer name.
    scratch.Copy("lone.zip");
    EXPECT_EQ(Extract(scratch / "lone.zip", scratch / "out"), EXTRACT_FAILED);
    // Refused before it is mapped, the entry is named as the archive stores it.
    EXPECT_EQ(Shown, std::vector<std::string>{CannotCreate("x\x81")});
    EXPECT_EQ(scratch.Files("out"), std::vector<std::string>{"aaa.txt"});
}

TEST_F(WindowsDoubleByte, ANameWithAZeroByteInsideIsRefused)
{
    // zero.zip: aaa.txt, then "x", the lead byte 0x81, a zero byte and "bbb". The zero
    // is the lead byte's second byte to the name's scan; the name held ends there.
    for (uint16_t report : {0, 1}) {
        Shown.clear();
        scratch.Copy("zero.zip");
        ASSERT_TRUE(CreateDirectoryA((scratch / ("zero" + std::to_string(report))).c_str(), nullptr));
        EXPECT_EQ(Extract(scratch / "zero.zip", scratch / ("zero" + std::to_string(report)), 0,
                          nullptr, report),
                  EXTRACT_FAILED);
        EXPECT_EQ(Shown, std::vector<std::string>{CannotCreate("x\x81")});
        EXPECT_EQ(scratch.Files("zero" + std::to_string(report)), std::vector<std::string>{"aaa.txt"});
    }
}

TEST_F(WindowsDoubleByte, FoldersNameListAndOutputFolder)
{
    // Kept folders: "表\a.txt" goes into the folder 表, "dir/表.txt" into dir.
    ASSERT_TRUE(CreateDirectoryA((scratch / "out\\" HYO).c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((scratch / "out\\dir").c_str(), nullptr));
    scratch.Copy("k.zip");  // 表\a.txt "in hyo", dir/十.txt "in dir"
    EXPECT_EQ(Extract(scratch / "k.zip", scratch / "out", 1), 0);
    EXPECT_TRUE(Shown.empty());
    EXPECT_EQ(ReadAll(scratch / "out\\" HYO "\\a.txt"), "in hyo");
    EXPECT_EQ(ReadAll(scratch / "out\\dir\\" JUU ".txt"), "in dir");

    // A list name matches the stored name whose trail byte stayed as it was.
    scratch.Copy("l.zip");  // 表.txt "listed", 十.txt "not listed"
    std::vector<char> node(sizeof(NameListNode) + 8, '\0');
    NameListNode *list = reinterpret_cast<NameListNode *>(node.data());
    memcpy(list->name, HYO ".txt", 7);
    ASSERT_TRUE(CreateDirectoryA((scratch / "listed").c_str(), nullptr));
    EXPECT_EQ(Extract(scratch / "l.zip", scratch / "listed", 0, list), 0);
    EXPECT_EQ(scratch.Files("listed"), std::vector<std::string>{HYO ".txt"});

    // An output folder that ends in 表 gets its separator.
    ASSERT_TRUE(CreateDirectoryA((scratch / HYO).c_str(), nullptr));
    EXPECT_EQ(Extract(scratch / "l.zip", scratch / HYO), 0);
    EXPECT_EQ(scratch.Files(HYO), (std::vector<std::string>{JUU ".txt", HYO ".txt"}));
    EXPECT_TRUE(Shown.empty());
}

}  // namespace

namespace {

// Runs the Windows cxunzip with `arguments`; its exit code, stdout and stderr.
struct ToolOutcome {
    DWORD status = 0xffffffff;
    std::string out, err;
};

ToolOutcome RunCxunzip(const Scratch &s, const std::string &arguments)
{
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE out = CreateFileA((s / "stdout.txt").c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                             CREATE_ALWAYS, 0, nullptr);
    HANDLE err = CreateFileA((s / "stderr.txt").c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                             CREATE_ALWAYS, 0, nullptr);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = out;
    si.hStdError = err;
    PROCESS_INFORMATION pi = {};
    std::string command = "\"" CXUNZIP_EXE "\" " + arguments;
    std::vector<char> line(command.begin(), command.end());
    line.push_back('\0');
    ToolOutcome o;
    if (CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
        WaitForSingleObject(pi.hProcess, INFINITE);
        GetExitCodeProcess(pi.hProcess, &o.status);
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
    }
    CloseHandle(out);
    CloseHandle(err);
    o.out = ReadAll(s / "stdout.txt");
    o.err = ReadAll(s / "stderr.txt");
    DeleteFileA((s / "stdout.txt").c_str());
    DeleteFileA((s / "stderr.txt").c_str());
    return o;
}

TEST(WindowsCxunzip, ListsEntriesAndWritesTheEngineTextsToStderr)
{
    SetupInstance = GetModuleHandleA(nullptr);
    Scratch s;
    std::string good = ReadAll(Fixture("alpha.zip"));
    s.Write("good.zip", good);
    // The same archive with the low byte of its local header's CRC changed.
    std::string bad = good;
    ASSERT_EQ(bad.compare(0, 4, "PK\x03\x04"), 0);
    bad[14] ^= 0x55;
    s.Write("bad.zip", bad);

    // CRC-32 as zlib computes it: of "alpha", and of b.txt, long enough for every path of
    // the engine's CRC.
    const uint32_t crc = 0xd0e0396a, crcB = 0x7c858ff1;
    char lines[128];
    wsprintfA(lines, "a.txt\t0\t%08lx\t%08lx\t-\nb.txt\t0\t%08lx\t%08lx\t-\n", (unsigned long)crc,
              (unsigned long)crc, (unsigned long)crcB, (unsigned long)crcB);
    ToolOutcome o = RunCxunzip(s, "-t -v \"" + s / "good.zip" + "\"");
    EXPECT_EQ(o.status, 0u);
    EXPECT_EQ(o.out, lines);
    EXPECT_EQ(o.err, "");

    o = RunCxunzip(s, "-t -c \"" + s / "bad.zip" + "\"");
    EXPECT_EQ(o.status, DWORD(EXTRACT_FAILED));
    char expected[MessageBufferSize];
    wsprintfA(expected, LoadMessage(TEXT_BAD_CRC), "a.txt", (unsigned long)crc,
              (unsigned long)(crc ^ 0x55));
    EXPECT_EQ(o.err, std::string(expected) + "\n");

    o = RunCxunzip(s, "-d \"" + s / "out" + "\" \"" + s / "good.zip" + "\"");
    EXPECT_EQ(o.status, 0u);
    EXPECT_TRUE(FileExists(s / "out\\a.txt"));
    EXPECT_EQ(RunCxunzip(s, "-q").status, 1u);
}

}  // namespace
