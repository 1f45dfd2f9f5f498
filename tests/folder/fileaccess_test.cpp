// CanOpenExclusive against files that are free, absent, or held by this or another
// process, and GetFileVersionNumbers on stand-in controls of known versions.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/driver.h"
#include "folder/paths.h"
#include "tests/support/scenario.h"

namespace {

class FileAccess : public testing::Test {
protected:
    void SetUp() override
    {
        base_ = scenario::FreshFolder("folder-access-" + std::to_string(GetCurrentProcessId()));
        file_ = base_ + "held.dat";
        HANDLE file = CreateFileA(file_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        CloseHandle(file);
    }
    void TearDown() override { scenario::DeleteTree(base_); }
    std::string base_, file_;
};

TEST_F(FileAccess, CanOpenExclusive)
{
    EXPECT_TRUE(CanOpenExclusive(nullptr));
    EXPECT_TRUE(CanOpenExclusive(""));
    EXPECT_TRUE(CanOpenExclusive(file_.c_str()));
    EXPECT_FALSE(CanOpenExclusive((base_ + "absent.dat").c_str()));
    EXPECT_FALSE(CanOpenExclusive(base_.c_str()));  // a folder

    // Held here, even with others allowed to read: not exclusive.
    HANDLE reader = CreateFileA(file_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(CanOpenExclusive(file_.c_str()));
    CloseHandle(reader);
}

TEST_F(FileAccess, HeldByAnotherProcess)
{
    driver::Program holder = driver::Start("\"" + scenario::StandIn("fileholder") + "\" /file \"" + file_ + "\"");
    ASSERT_NE(driver::WaitForWindow(holder.id, "CxFileHolder", nullptr), nullptr);
    EXPECT_FALSE(CanOpenExclusive(file_.c_str()));
    // Told to let go, the holder closes the file and ends.
    PostMessageA(driver::TopLevelWindows(holder.id, "CxFileHolder").at(0), WM_CLOSE, 0, 0);
    EXPECT_EQ(driver::WaitForExit(holder), 0u);
    driver::Stop(holder);
    EXPECT_TRUE(CanOpenExclusive(file_.c_str()));
}

// The stand-in controls are built as hhctrl.ocx; Wine reads a file of that name as its
// own control unless told otherwise, so the test reads copies under other names.
std::string FakeControl(const std::string &version, const std::string &folder)
{
    std::string source = scenario::BuildFolder() + "tests\\probes\\hhctrl\\" + version + "\\hhctrl.ocx";
    std::string copy = folder + "control-" + version + ".dll";
    EXPECT_TRUE(CopyFileA(source.c_str(), copy.c_str(), FALSE)) << source;
    return copy;
}

TEST_F(FileAccess, FileVersionNumbers)
{
    struct Case {
        const char *version;
        int result;
        DWORD mostSignificant, leastSignificant;
    } const cases[] = {
        {"4.72.7325.0", 1, 0x00040048, 0x1C9D0000},
        {"4.72.7324.9999", 1, 0x00040048, 0x1C9C270F},
        {"4.71.1712.0", 1, 0x00040047, 0x06B00000},
        {"5.2.3644.0", 1, 0x00050002, 0x0E3C0000},
        {"none", 0, 0, 0},
    };
    for (const Case &c : cases) {
        DWORD ms = 0xDEAD, ls = 0xBEEF;
        EXPECT_EQ(GetFileVersionNumbers(FakeControl(c.version, base_).c_str(), &ms, &ls), c.result) << c.version;
        EXPECT_EQ(ms, c.mostSignificant) << c.version;
        EXPECT_EQ(ls, c.leastSignificant) << c.version;
    }
    DWORD ms = 1, ls = 1;
    EXPECT_EQ(GetFileVersionNumbers((base_ + "absent.dll").c_str(), &ms, &ls), 0);
    EXPECT_EQ(ms | ls, 0u);
    EXPECT_EQ(GetFileVersionNumbers(file_.c_str(), &ms, &ls), 0);  // no version resource at all
}

TEST(VersionLibrary, ComesFromTheSystemFolder)
{
    DWORD ms, ls;
    GetFileVersionNumbers("kernel32.dll", &ms, &ls);
    char expected[MAX_PATH], loaded[MAX_PATH] = "";
    GetSystemDirectoryA(expected, sizeof expected);
    strcat(expected, "\\version.dll");
    HMODULE module = GetModuleHandleA("version.dll");
    ASSERT_NE(module, nullptr);
    GetModuleFileNameA(module, loaded, sizeof loaded);
    EXPECT_EQ(lstrcmpiA(loaded, expected), 0) << loaded;
}

}  // namespace
