// SETUP.EXE without a C run-time library: its entry point hands WinMain the command line
// and the show command as the run-time's start-up code does, its C functions behave as
// the C library's (runtime_probe.exe, linked the same way), and what the program takes
// of the C library's behaviour (base/libc.h) answers as msvcrt answers.
#include <gtest/gtest.h>

#include <direct.h>
#include <stdlib.h>

#include <string>

#include "base/libc.h"
#include "tests/support/scenario.h"

namespace {

// Starts the probe with `commandLine` as its whole command line (the program is named
// apart from it, so any text can stand for its name) and returns what it wrote, or
// "exit N" when it ended with N.
std::string RunProbe(const std::string &commandLine, const STARTUPINFOA *given = nullptr)
{
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE readEnd, writeEnd;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0))
        return "no pipe";
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup = {};
    if (given)
        startup = *given;
    startup.cb = sizeof startup;
    startup.dwFlags |= STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION process;
    std::string line = commandLine;
    BOOL started = CreateProcessA(CX_RUNTIME_PROBE, &line[0], nullptr, nullptr, TRUE, 0, nullptr,
                                  nullptr, &startup, &process);
    CloseHandle(writeEnd);
    std::string output;
    if (started) {
        char buffer[512];
        DWORD got;
        while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0)
            output.append(buffer, got);
        WaitForSingleObject(process.hProcess, 30000);
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        if (output.empty())
            output = "exit " + std::to_string(code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    CloseHandle(readEnd);
    return started ? output : "not started";
}

struct StartCase {
    const char *commandLine;
    const char *handedOver;  // what WinMain receives
};

class StartUpCases : public testing::TestWithParam<StartCase> {};

TEST_P(StartUpCases, WinMainGetsTheTextAfterTheProgramName)
{
    std::string expected = std::string("[") + GetParam().handedOver + "]|10";
    EXPECT_EQ(RunProbe(GetParam().commandLine), expected);
}

INSTANTIATE_TEST_SUITE_P(Table, StartUpCases, testing::Values(
    StartCase{"SETUP.EXE", ""},
    StartCase{"SETUP.EXE -argv0 x", "-argv0 x"},
    StartCase{"\"C:\\a b\\SETUP.EXE\" -argv0 \"y z\"", "-argv0 \"y z\""},
    StartCase{"\"C:\\a b\\SETUP.EXE\"-argv0 x", "-argv0 x"},  // the quote ends the name
    StartCase{"\"C:\\a b\\SETUP.EXE", ""},                   // an unclosed quote: all name
    StartCase{"\"\" rest", "rest"},
    StartCase{"SET\"UP x\"y z", "x\"y z"},                   // no quotes inside a bare name
    StartCase{"SETUP.EXE\targ", "arg"},
    StartCase{"SETUP.EXE \t \x01\x1f rest ", "rest "},       // every byte up to the blank
    StartCase{"SETUP\x01rest", "rest"},
    StartCase{"\xe4\x95\x5cSETUP.EXE \xe4rest", "\xe4rest"},
    StartCase{"SETUP.EXE    ", ""}));

TEST(StartUp, TheShowCommandComesFromTheStartInformation)
{
    STARTUPINFOA shown = {};
    shown.dwFlags = STARTF_USESHOWWINDOW;
    shown.wShowWindow = SW_SHOWMINNOACTIVE;
    EXPECT_EQ(RunProbe("SETUP.EXE a", &shown), "[a]|7");
    STARTUPINFOA ignored = {};
    ignored.wShowWindow = SW_HIDE;  // without the flag the default
    EXPECT_EQ(RunProbe("SETUP.EXE a", &ignored), "[a]|10");
}

TEST(RunTime, TheCFunctionsBehaveAsTheCLibrarys)
{
    EXPECT_EQ(RunProbe("probe check"), "exit 0");  // the number of failed checks
}

struct NumberCase {
    const char *text;
    long value;
};

class TextToLongCases : public testing::TestWithParam<NumberCase> {};

TEST_P(TextToLongCases, ReadsAsAtol)
{
    EXPECT_EQ(TextToLong(GetParam().text), GetParam().value);
    EXPECT_EQ(TextToLong(GetParam().text), atol(GetParam().text));  // this process's msvcrt
}

INSTANTIATE_TEST_SUITE_P(Table, TextToLongCases, testing::Values(
    NumberCase{"", 0},
    NumberCase{"x12", 0},
    NumberCase{"123", 123},
    NumberCase{"  42x", 42},
    NumberCase{" \t\n\v\f\r-17", -17},
    NumberCase{"+5", 5},
    NumberCase{"- 5", 0},
    NumberCase{"--5", 0},
    NumberCase{"+-5", 0},
    NumberCase{"0x10", 0},
    NumberCase{"007", 7},
    NumberCase{"\xa0" "5", 0},  // only the C locale's white space
    NumberCase{"2147483647", 2147483647L},
    NumberCase{"-2147483648", -2147483647L - 1},
    // Past 32 bits the low 32 bits stay, as msvcrt's atol keeps them.
    NumberCase{"2147483648", -2147483647L - 1},
    NumberCase{"4294967295", -1},
    NumberCase{"4294967296", 0},
    NumberCase{"-2147483649", 2147483647L},
    NumberCase{"99999999999", 1215752191L}));

class ChangeDirectoryTest : public testing::Test {
protected:
    void SetUp() override
    {
        GetCurrentDirectoryA(sizeof saved_, saved_);
        GetEnvironmentVariableA("=C:", savedDrive_, sizeof savedDrive_);
        base_ = scenario::FreshFolder("libc-chdir-" + std::to_string(GetCurrentProcessId()));
    }
    void TearDown() override
    {
        SetCurrentDirectoryA(saved_);
        SetEnvironmentVariableA("=C:", savedDrive_[0] ? savedDrive_ : nullptr);
        scenario::DeleteTree(base_);
    }
    static std::string Current()
    {
        char current[MAX_PATH];
        GetCurrentDirectoryA(sizeof current, current);
        return current;
    }
    static std::string DriveValue(const char *name)
    {
        char value[MAX_PATH] = "";
        GetEnvironmentVariableA(name, value, sizeof value);
        return value;
    }
    char saved_[MAX_PATH] = "";
    char savedDrive_[MAX_PATH] = "";
    std::string base_;
};

TEST_F(ChangeDirectoryTest, EntersTheFolderAndMakesItTheDrivesOwn)
{
    ASSERT_EQ(base_.substr(0, 2), "C:");
    std::string inner = base_ + "\\Inner";
    ASSERT_TRUE(CreateDirectoryA(inner.c_str(), nullptr));
    ASSERT_TRUE(SetCurrentDirectoryA(inner.c_str()));
    inner = Current();  // as the system spells it
    SetCurrentDirectoryA(saved_);
    SetEnvironmentVariableA("=C:", nullptr);

    std::string typed = "c:" + inner.substr(2, inner.size() - 8) + "/Inner/";
    EXPECT_EQ(ChangeDirectory(typed.c_str()), 0);
    EXPECT_EQ(lstrcmpiA(Current().c_str(), inner.c_str()), 0) << Current();
    // The drive's own current folder, in the form the system gave and the drive letter in
    // capitals.
    EXPECT_EQ(DriveValue("=C:"), Current());

    SetCurrentDirectoryA(base_.c_str());
    EXPECT_EQ(ChangeDirectory("Inner"), 0);  // relative to the current folder
    EXPECT_EQ(lstrcmpiA(Current().c_str(), inner.c_str()), 0);
}

TEST_F(ChangeDirectoryTest, AMissingFolderFailsAndChangesNothing)
{
    SetCurrentDirectoryA(base_.c_str());
    std::string before = Current();
    std::string missing = base_ + "\\missing";
    EXPECT_EQ(ChangeDirectory(missing.c_str()), -1);
    EXPECT_EQ(_chdir(missing.c_str()), -1);
    EXPECT_EQ(Current(), before);
    std::string file = base_ + "\\file.txt";
    HANDLE created = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(created, INVALID_HANDLE_VALUE);
    CloseHandle(created);
    EXPECT_EQ(ChangeDirectory(file.c_str()), -1);
    EXPECT_EQ(Current(), before);
}

}  // namespace
