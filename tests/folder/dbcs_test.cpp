// The double-byte cases under code page 932 (the test runs with a Japanese locale): the
// trail byte of "\x95\x5c" is 0x5C, the backslash, and must never be taken for one.
#include <gtest/gtest.h>

#include <ctype.h>

#include <string>

#include "folder/paths/paths.h"
#include "tests/support/scenario.h"

namespace {

// "表" in code page 932: lead byte 0x95, trail byte 0x5C.
#define KANJI "\x95\x5c"

int Offset(const char *text, const char *position)
{
    return position == nullptr ? -1 : static_cast<int>(position - text);
}

TEST(DoubleByte, TheCodePageIsDoubleByte)
{
    ASSERT_EQ(GetACP(), 932u) << "the test needs the ja_JP locale (LOCPATH, LC_ALL)";
    ASSERT_TRUE(IsDBCSLeadByte(0x95));
}

TEST(DoubleByte, ScansNeverSplitACharacter)
{
    ASSERT_EQ(GetACP(), 932u);
    char path[] = "C:\\" KANJI;
    EXPECT_EQ(Offset(path, FindLastSeparator(path)), 2);
    EXPECT_EQ(Offset(path, LastCharacter(path)), 3);
    char next[] = KANJI "\\x";
    EXPECT_EQ(Offset(next, FindNextSeparator(next)), 2);
    char wanted[] = KANJI "A\\";
    EXPECT_EQ(Offset(wanted, FindCharOrEnd(wanted, 0x5C)), 3);
    EXPECT_EQ(Offset(wanted, FindLastChar(wanted, 0x5C)), 3);
    char only[] = KANJI;
    EXPECT_EQ(FindLastSeparator(only), nullptr);
    EXPECT_EQ(FindLastChar(only, 0x5C), nullptr);

    char appended[16] = "C:\\" KANJI;
    AppendBackslash(appended);
    EXPECT_STREQ(appended, "C:\\" KANJI "\\");
    AppendBackslash(appended);
    EXPECT_STREQ(appended, "C:\\" KANJI "\\");
}

// Besides stepping by characters the scans ask the C library's classification table,
// which in the "C" locale of a program that never chooses one marks no lead byte under
// any code page: a wanted byte at a character's start matches even when it is a lead
// byte of the code page, as the C library answered it.
TEST(DoubleByte, TheCLibraryMarksNoLeadByteInItsDefaultLocale)
{
    ASSERT_EQ(GetACP(), 932u);
    int marked = 0;
    for (int c = 0; c < 256; c++)
        marked += (_pctype[c] & _LEADBYTE) != 0;
    EXPECT_EQ(marked, 0);  // this test program's own msvcrt, which never chose a locale

    char lead[] = KANJI "A" KANJI;
    EXPECT_EQ(Offset(lead, FindCharOrEnd(lead, 0x95)), 0);
    EXPECT_EQ(Offset(lead, FindLastChar(lead, 0x95)), 3);
    EXPECT_EQ(Offset(lead, FindLastChar(lead, 0x5C)), -1);  // trail bytes stay unseen
}

class DoubleBytePaths : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(GetACP(), 932u);
        base_ = scenario::FreshFolder("folder-dbcs-" + std::to_string(GetCurrentProcessId()));
    }
    void TearDown() override { scenario::DeleteTree(base_); }
    std::string base_;
};

TEST_F(DoubleBytePaths, FolderTreeAndLongNames)
{
    std::string nested = base_ + KANJI "\\sub";
    char path[MAX_PATH];
    strcpy(path, nested.c_str());
    EXPECT_EQ(CreateFolderTree(path), 0);
    EXPECT_EQ(std::string(path), nested);
    DWORD attributes = GetFileAttributesA(nested.c_str());
    EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY));
    // Nothing was made of the lead byte alone: the base holds the one new folder.
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((base_ + "*").c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    std::string names;
    do
        if (strcmp(found.cFileName, ".") != 0 && strcmp(found.cFileName, "..") != 0)
            names += std::string("[") + found.cFileName + "]";
    while (FindNextFileA(search, &found));
    FindClose(search);
    EXPECT_EQ(names, "[" KANJI "]");

    char output[264];
    EXPECT_EQ(ExpandLongPath(nested.c_str(), output, 261), static_cast<int>(nested.size()));
    EXPECT_EQ(std::string(output), nested);
    std::string file = base_ + KANJI "\\" KANJI ".txt";
    CloseHandle(CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
    EXPECT_EQ(ExpandLongPath(file.c_str(), output, 261), static_cast<int>(file.size()));
    EXPECT_EQ(std::string(output), file);
    EXPECT_TRUE(Has16BitProgram((base_ + KANJI).c_str()) == false);
}

}  // namespace
