// The character-wise scans and AppendBackslash under the single-byte code page 1252,
// where bytes of 0x80 and above are whole characters and never separators.
#include <gtest/gtest.h>

#include <string>

#include "folder/paths/paths.h"

namespace {

// Offset of a returned position in `text`, or -1 for none.
int Offset(const char *text, const char *position)
{
    // Null maps to -1 because 0 is a real position, the one LastCharacter gives for an empty text.
    return position == nullptr ? -1 : static_cast<int>(position - text);
}

TEST(Scans, FindTheRightPositions)
{
    // Without a separator the next one is the terminator, so "Corvex" gives 6, its length, while
    // the last separator and blank give -1. In the third path both slash kinds count: 2 is the
    // first, 22 the last.
    struct Case {
        const char *path;
        int lastSeparator, nextSeparator, lastBlank, lastCharacter;
    } const cases[] = {
        {"Corvex", -1, 6, -1, 5},
        {"C:\\Corvex\\", 9, 2, -1, 9},
        {"C:/Programme\\Corvex 32/x", 22, 2, 19, 23},
        {"\xe4\\\xfc b", 1, 1, 3, 4},
        {"", -1, 0, -1, 0},
    };
    for (const Case &c : cases) {
        char path[64];
        strcpy(path, c.path);
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Offset(path, FindLastSeparator(path)), c.lastSeparator);
        EXPECT_EQ(Offset(path, FindNextSeparator(path)), c.nextSeparator);
        EXPECT_EQ(Offset(path, FindLastChar(path, ' ')), c.lastBlank);
        EXPECT_EQ(Offset(path, LastCharacter(path)), c.lastCharacter);
    }
}

TEST(Scans, CompareWantedBytesAsUnsigned)
{
    // The literal is split because \xe4c would be read as one longer hex escape. The terminator is
    // at 5.
    char path[] = "ab\xe4" "c\xe4";
    // The wanted value is 228, but a signed char holds that byte as -28, so a plain comparison
    // would miss it.
    EXPECT_EQ(Offset(path, FindCharOrEnd(path, 0xE4)), 2);
    EXPECT_EQ(Offset(path, FindLastChar(path, 0xE4)), 4);
    EXPECT_EQ(Offset(path, FindCharOrEnd(path, 'z')), 5);
}

TEST(Scans, LettersAreAsciiOnlyAndBothSlashesSeparate)
{
    EXPECT_TRUE(IsAsciiLetter('A') && IsAsciiLetter('z'));
    // The direct neighbours of A-Z and a-z catch a range that is off by one.
    EXPECT_FALSE(IsAsciiLetter('@') || IsAsciiLetter('[') || IsAsciiLetter('`') || IsAsciiLetter('{'));
    EXPECT_FALSE(IsAsciiLetter(0xC4) || IsAsciiLetter(0xE4));  // Ä, ä
    EXPECT_TRUE(IsPathSeparator('\\') && IsPathSeparator('/'));
    // 0x15C has the backslash in its low byte, so cutting the argument to a byte would wrongly
    // accept it.
    EXPECT_FALSE(IsPathSeparator(':') || IsPathSeparator(0x5C + 0x100));
}

TEST(Scans, AppendBackslashOnlyWhereNeeded)
{
    struct Case {
        const char *before, *after;
    } const cases[] = {
        {"C:", "C:\\"}, {"C:\\", "C:\\"}, {"C:/", "C:/"}, {"", "\\"},
        {"C:\\Corvex", "C:\\Corvex\\"}, {"C:\\M\xfcll", "C:\\M\xfcll\\"},
    };
    for (const Case &c : cases) {
        char path[32];
        memset(path, 'X', sizeof path);
        strcpy(path, c.before);
        AppendBackslash(path);
        EXPECT_STREQ(path, c.after) << "from " << c.before;
        // For "C:" the terminator lands at 3, so byte 4 must still hold the fill.
        EXPECT_EQ(path[strlen(c.after) + 1], 'X') << "wrote past the separator's byte";
    }
}

}  // namespace
