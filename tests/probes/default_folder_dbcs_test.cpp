// The proposed folder under code page 932 (the test runs with a Japanese locale): an open
// command whose folder ends in a double-byte character with the trail byte 0x5C.
#include <gtest/gtest.h>

#include <string>

#include "base/values.h"
#include "setup/default_folder.h"
#include "tests/support/scenario.h"
#include "tests/support/scratch_registry.h"

namespace {

// "表" in code page 932: lead byte 0x95, trail byte 0x5C.
#define KANJI "\x95\x5c"

class DoubleBytePaths : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(GetACP(), 932u) << "the test needs the ja_JP locale (LOCPATH, LC_ALL)";
        base_ = scenario::FreshFolder("probes-dbcs-" + std::to_string(GetCurrentProcessId()));
    }
    void TearDown() override { scenario::DeleteTree(base_); }
    std::string base_;
};

TEST_F(DoubleBytePaths, OpenCommandInADoubleByteFolder)
{
    std::string folder = base_ + KANJI;
    CreateDirectoryA(folder.c_str(), nullptr);
    ASSERT_NE(GetFileAttributesA(folder.c_str()), INVALID_FILE_ATTRIBUTES);
    ScratchRegistry roots;
    HKEY command;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, "Corvex\\shell\\open\\command", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &command, nullptr), ERROR_SUCCESS);
    // The trail byte 0x5C after the folder's name is no separator, and the blank test
    // does not split a character either.
    std::string text = "\"" + folder + "\\CORVEX32.EXE\" \"%1\"";
    RegSetValueExA(command, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE *>(text.c_str()),
                   static_cast<DWORD>(text.size() + 1));
    RegCloseKey(command);
    ComputeDefaultFolder();
    EXPECT_EQ(std::string(DefaultFolder), folder);

    // A program named with the character itself is not a "corvex" program.
    text = folder + "\\" KANJI "corvex.exe %1";
    ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "Corvex\\shell\\open\\command", 0, KEY_ALL_ACCESS,
                            &command), ERROR_SUCCESS);
    RegSetValueExA(command, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE *>(text.c_str()),
                   static_cast<DWORD>(text.size() + 1));
    RegCloseKey(command);
    ComputeDefaultFolder();
    EXPECT_EQ(std::string(DefaultFolder), "C:\\Corvex");
}

}  // namespace
