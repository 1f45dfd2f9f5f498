// CanOpenExclusive against files that are free, absent, or held by this or another
// process, and GetFileVersionNumbers on stand-in controls of known versions.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/driver.h"
#include "folder/paths/paths.h"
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

TEST_F(FileAccess, NoPathOrAFileNobodyHoldsOpensExclusivelyAFolderOrAMissingFileNot)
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

TEST_F(FileAccess, AFileAnotherProcessHoldsOpensOnceItIsReleased)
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
    std::string source = scenario::BuildFolder() + "tests\\fakes\\hhctrl\\" + version + "\\hhctrl.ocx";
    std::string copy = folder + "control-" + version + ".dll";
    EXPECT_TRUE(CopyFileA(source.c_str(), copy.c_str(), FALSE)) << source;
    return copy;
}

TEST_F(FileAccess, VersionNumbersAreBothHalvesOrZeroWithoutAVersion)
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

// Beside this program lies a planted version.dll that reports 99.99.99.99 for every file,
// and Wine prefers a native version.dll in these cases (WINEDLLOVERRIDES): a load by bare
// name takes the planted copy, as the probe beside it shows first.
TEST(VersionLibrary, ComesFromTheSystemFolder)
{
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, sizeof self);
    std::string folder = self;
    folder.erase(folder.find_last_of('\\') + 1);
    std::string planted = folder + "version.dll";
    ASSERT_NE(GetFileAttributesA(planted.c_str()), INVALID_FILE_ATTRIBUTES) << planted;
    driver::Program probe = driver::Start("\"" + folder + "version_probe.exe\"", folder.c_str());
    ASSERT_EQ(driver::WaitForExit(probe), 0u) << "a bare-name load does not take the planted copy";
    driver::Stop(probe);

    DWORD ms = 0, ls = 0;
    char kernel[MAX_PATH];
    GetSystemDirectoryA(kernel, sizeof kernel);
    strcat(kernel, "\\kernel32.dll");
    EXPECT_EQ(GetFileVersionNumbers(kernel, &ms, &ls), 1);
    EXPECT_NE(ms, 0x00630063u) << "the planted version.dll answered";
    // The system's copy is in the process by its full path. The planted one may be there
    // too (a system library's own import of version.dll takes it), but it did not answer.
    char system[MAX_PATH];
    GetSystemDirectoryA(system, sizeof system);
    strcat(system, "\\version.dll");
    EXPECT_NE(GetModuleHandleA(system), nullptr) << system;
}

}  // namespace
