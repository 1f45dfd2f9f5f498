// The command line: only a leading -argv0 counts, and what follows it is passed on whole.
#include <gtest/gtest.h>

#include <string>

#include "setup/setup.h"

namespace {

struct CommandLineCase {
    const char *commandLine;
    std::string handOffText;
};

class ParseCommandLineCases : public testing::TestWithParam<CommandLineCase> {};

TEST_P(ParseCommandLineCases, FillsHandOffText)
{
    lstrcpyA(HandOffText, "left over");
    ParseCommandLine(GetParam().commandLine);
    EXPECT_EQ(GetParam().handOffText, HandOffText);
}

INSTANTIATE_TEST_SUITE_P(Table, ParseCommandLineCases, testing::Values(
    CommandLineCase{"", ""},
    CommandLineCase{"     ", ""},
    CommandLineCase{nullptr, ""},
    CommandLineCase{"-argv0 C:\\Downloads\\corvex.zip", "C:\\Downloads\\corvex.zip"},
    CommandLineCase{"-ARGV0 text", "text"},
    CommandLineCase{"-ArGv0 text", "text"},
    CommandLineCase{"-argv0x", "x"},
    CommandLineCase{"   -argv0   a  \"b c\" -argv0 /q  ", "a  \"b c\" -argv0 /q  "},
    CommandLineCase{"-argv0", ""},
    CommandLineCase{"-argv0    ", ""},
    CommandLineCase{"\t-argv0 text", ""},         // tabs are not skipped
    CommandLineCase{"/q -argv0 text", ""},        // the switch later on the line does not count
    CommandLineCase{"-argv text", ""},
    CommandLineCase{"-argv", ""}));

TEST(ParseCommandLine, KeepsTheFirst259CharactersOfALongText)
{
    std::string text;
    for (int i = 0; i < 300; i++)
        text += char('a' + i % 26);
    std::string commandLine = "-argv0 " + text;
    ParseCommandLine(commandLine.c_str());
    EXPECT_EQ(text.substr(0, 259), HandOffText);
}

}  // namespace
