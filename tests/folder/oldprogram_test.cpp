// The old 16-bit program's test: any entry "corvex.exe" directly in the folder asked
// about, with or without its trailing separator; nothing for an empty or overlong text.
#include <gtest/gtest.h>

#include <string>

#include "folder/paths/paths.h"
#include "tests/support/scenario.h"

namespace {

void Touch(const std::string &path)
{
    CloseHandle(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
}

TEST(Has16BitProgram, SeesAnyEntryCorvexExeInTheFolderItself)
{
    std::string base = scenario::FreshFolder("folder-16bit-" + std::to_string(GetCurrentProcessId()));
    CreateDirectoryA((base + "dir").c_str(), nullptr);
    CreateDirectoryA((base + "dir\\corvex.exe").c_str(), nullptr);  // any entry counts
    Touch(base + "corvex.exe");
    EXPECT_TRUE(Has16BitProgram(base.c_str()));
    EXPECT_TRUE(Has16BitProgram(base.substr(0, base.size() - 1).c_str()));
    EXPECT_TRUE(Has16BitProgram((base + "dir").c_str()));
    EXPECT_FALSE(Has16BitProgram((base + "dir\\corvex.exe").c_str()));
    EXPECT_FALSE(Has16BitProgram(""));
    EXPECT_FALSE(Has16BitProgram(std::string(400, 'x').c_str()));
    scenario::DeleteTree(base);
}

}  // namespace
