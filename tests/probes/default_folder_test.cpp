// ComputeDefaultFolder over a table of registry and win.ini states and folders made by
// the test. The registry roots are this process's scratch keys; win.ini's [extensions]
// ".zip" and C:\Corvex are shared, so this test holds the product-state lock.
#include <gtest/gtest.h>

#include <string>

#include "setup/default_folder.h"
#include "tests/support/scenario.h"
#include "tests/support/scratch_registry.h"
#include "folder/paths/paths.h"
#include "base/values.h"

namespace {

// Drives ComputeDefaultFolder with program-files values, open commands and win.ini entries and
// compares the global DefaultFolder it leaves behind. The fixture makes real folders and files
// under a base folder of its own, because the result depends on what is on the disk: short names
// come back as long ones, and a corvex.exe in the way changes the answer. Registry state lives in
// ScratchRegistry objects, so a new object means empty roots, while the win.ini entry has to be
// rewritten or deleted by hand. The last test works in the real C:\Corvex, which a guard object
// moves away first.
constexpr const char kCurrentVersion[] = "Software\\Microsoft\\Windows\\CurrentVersion";
constexpr const char kOpenCommand[] = "Corvex\\shell\\open\\command";

// CREATE_ALWAYS makes an empty file, or empties one that is there. The tests need the file's name
// to exist, not its contents, so the handle is closed at once.
void Touch(const std::string &path)
{
    CloseHandle(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
}

// The path has to exist already, because GetShortPathNameA looks the short name up on the disk.
// SetUp makes the folders that are passed here.
std::string Short(const std::string &path)
{
    char shortPath[MAX_PATH] = "";
    GetShortPathNameA(path.c_str(), shortPath, sizeof shortPath);
    return shortPath;
}

class DefaultFolderTable : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps two runs at the same time out of each other's folders. Names are
        // appended to base_ directly, so it has to end in a separator.
        base_ = scenario::FreshFolder("probes-default-" + std::to_string(GetCurrentProcessId()));
        // Parents come before their children, because CreateDirectoryA makes one level at a time.
        for (const char *folder : {"Programme", "Long Programs", "Long Programs\\Corvex", "Inst Dir",
                                   "InstDir", "Old Dir", "Old Dir\\Corvex"})
            CreateDirectoryA((base_ + folder).c_str(), nullptr);
        // The corvex.exe in "Old Dir" serves the rows whose existing folder holds a 16-bit
        // program; the one in "Old Dir\Corvex" makes the proposal for "Old Dir" end in Corvex32.
        Touch(base_ + "Old Dir\\corvex.exe");
        Touch(base_ + "Old Dir\\Corvex\\corvex.exe");
        // A null string deletes the entry, so one left by an interrupted run cannot reach a test
        // without a registry entry.
        WriteProfileStringA("extensions", ".zip", nullptr);
    }
    void TearDown() override
    {
        // win.ini outlives the process, unlike the fixture, so the entry of the last row has to go
        // here.
        WriteProfileStringA("extensions", ".zip", nullptr);
        scenario::DeleteTree(base_);
    }
    std::string base_;
};

TEST_F(DefaultFolderTable, EveryRow)
{
    std::string programs = base_ + "Programme";
    std::string shortPrograms = Short(base_ + "Long Programs");
    // On a volume without short names both strings would be equal, and the rows about short names
    // would prove nothing.
    ASSERT_NE(shortPrograms, base_ + "Long Programs");
    std::string inst = base_ + "Inst Dir";
    std::string tooLong = "C:\\" + std::string(257, 'x');  // 260 characters
    // With its terminator this takes 260 bytes, exactly MAX_PATH; tooLong needs one byte more.
    std::string longest = "C:\\" + std::string(256, 'y');  // 259 characters

    struct Row {
        const char *what;
        // Serves as a present-or-absent flag; the value itself is in programFilesText, since a
        // std::string cannot be null.
        const char *programFiles;  // null: no value
        std::string programFilesText;
        // The same kind of flag: "" with an empty commandText is an entry that exists but is
        // empty, which keeps win.ini from being read, while null lets win.ini decide.
        const char *command;  // null: no registry entry
        std::string commandText;
        std::string winIni;
        // Compared exactly, case included, so the rows also fix the spelling of the result.
        std::string expected;
    } const rows[] = {
        {"program-files folder", "", programs, nullptr, "", "", programs + "\\Corvex"},
        {"trailing separator doubled", "", programs + "\\", nullptr, "", "", programs + "\\\\Corvex"},
        {"16-bit program in the proposal", "", base_ + "Old Dir", nullptr, "", "", base_ + "Old Dir\\Corvex32"},
        {"value of 199 characters", "", "C:\\" + std::string(196, 'p'), nullptr, "", "",
         "C:\\" + std::string(196, 'p') + "\\Corvex"},
        {"value of 200 characters is too long", "", "C:\\" + std::string(197, 'p'), nullptr, "", "", "C:\\Corvex"},
        {"quoted program path", "", programs, "", "\"" + inst + "\\CORVEX32.EXE\" \"%1\"", "", inst},
        {"short-name command", "", programs, "", Short(inst) + "\\CORVEX32.EXE %1", "", inst},
        {"another program", "", shortPrograms, "", inst + "\\cvx32.exe %1", "", shortPrograms + "\\Corvex"},
        {"no blank", "", programs, "", base_ + "InstDir\\Corvex32.exe", "", base_ + "InstDir"},
        {"quoted path with a blank, no arguments", "", programs, "", "\"" + inst + "\\CORVEX32.EXE\"", "",
         programs + "\\Corvex"},
        {"16-bit program in the existing folder, proposal normalised", "", shortPrograms, "",
         base_ + "Old Dir\\CORVEX32.EXE %1", "", base_ + "Long Programs\\Corvex"},
        {"quoted, 16-bit program in the existing folder", "", programs, "",
         "\"" + base_ + "Old Dir\\CORVEX32.EXE\" \"%1\"", "", programs + "\\Corvex"},
        {"empty registry entry: win.ini is not read", "", programs, "", "", base_ + "InstDir\\corvex.exe ^.zip",
         programs + "\\Corvex"},
        {"win.ini without a registry entry", "", programs, nullptr, "", base_ + "InstDir\\corvex.exe ^.zip",
         base_ + "InstDir"},
        {"registry command longer than its buffer: win.ini", "", programs, "",
         "C:\\" + std::string(300, 'c') + "\\corvex32.exe", Short(inst) + "\\corvex.exe ^.zip", inst},
        {"folder of 259 characters is taken", "", programs, "", longest + "\\corvex32.exe %1", "", longest},
        {"folder of 260 characters is not", "", programs, "", tooLong + "\\corvex32.exe %1", "",
         programs + "\\Corvex"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // New for every row, so a value set by one row is gone before the next.
        ScratchRegistry registry;
        if (row.programFiles != nullptr)
            ScratchRegistry::Set(HKEY_LOCAL_MACHINE, kCurrentVersion, "ProgramFilesDir", row.programFilesText);
        if (row.command != nullptr)
            ScratchRegistry::Set(HKEY_CLASSES_ROOT, kOpenCommand, nullptr, row.commandText);
        // A row without win.ini text deletes the entry, as the one written by an earlier row would
        // still be there.
        WriteProfileStringA("extensions", ".zip", row.winIni.empty() ? nullptr : row.winIni.c_str());
        ComputeDefaultFolder();
        EXPECT_EQ(std::string(DefaultFolder), row.expected);
    }
}

TEST_F(DefaultFolderTable, ValuesOfOtherShapes)
{
    // One registry serves the whole test, so the steps build on each other: a later Set replaces
    // the value of the same name, and the program-files value stays while the open command is
    // tried.
    ScratchRegistry registry;
    // Without a program-files value and without C:\Corvex\corvex.exe.
    ComputeDefaultFolder();
    EXPECT_STREQ(DefaultFolder, "C:\\Corvex");

    // An unterminated binary value that fills the buffer would need a 201st byte.
    ScratchRegistry::Set(HKEY_LOCAL_MACHINE, kCurrentVersion, "ProgramFilesDir", std::string(200, 'p'),
                         REG_BINARY, false);
    ComputeDefaultFolder();
    EXPECT_STREQ(DefaultFolder, "C:\\Corvex");
    std::string programs = base_ + "Programme";
    // Also without a terminator, but shorter than the buffer, so it is taken although its type is
    // not REG_SZ.
    ScratchRegistry::Set(HKEY_LOCAL_MACHINE, kCurrentVersion, "ProgramFilesDir", programs, REG_BINARY, false);
    ComputeDefaultFolder();
    EXPECT_EQ(std::string(DefaultFolder), programs + "\\Corvex");

    // An unterminated open command of exactly 300 bytes does not fit with its terminator.
    std::string command = base_ + "InstDir\\corvex32.exe ";
    // Fills the argument part up to 300 bytes, so the program path stays valid and the length
    // alone decides. The subtraction is unsigned: base_ must be short enough to leave the command
    // under 300.
    command += std::string(300 - command.size(), 'a');
    ScratchRegistry::Set(HKEY_CLASSES_ROOT, kOpenCommand, nullptr, command, REG_SZ, false);
    ComputeDefaultFolder();
    EXPECT_EQ(std::string(DefaultFolder), programs + "\\Corvex");
    // 299 characters and the terminator make exactly 300 bytes, which still fits, so the folder of
    // the command wins now.
    command.resize(299);
    ScratchRegistry::Set(HKEY_CLASSES_ROOT, kOpenCommand, nullptr, command, REG_SZ, true);
    ComputeDefaultFolder();
    EXPECT_EQ(std::string(DefaultFolder), base_ + "InstDir");
}

// An earlier C:\Corvex (scripts/run installs there) is set aside while a test uses the
// folder, and put back after; the tests that use it hold the product-state lock.
class FallbackFolderSetAside {
public:
    FallbackFolderSetAside() : kept_("C:\\Corvex.kept-" + std::to_string(GetCurrentProcessId()))
    {
        // Fails when there is no C:\Corvex; moved_ then stays false and nothing is put back later.
        moved_ = MoveFileA("C:\\Corvex", kept_.c_str()) != 0;
    }
    ~FallbackFolderSetAside()
    {
        // The test's folder has to go first, because MoveFileA does not replace an existing
        // folder.
        scenario::DeleteTree("C:\\Corvex");
        if (moved_)
            MoveFileA(kept_.c_str(), "C:\\Corvex");
    }

private:
    std::string kept_;
    bool moved_ = false;
};

TEST_F(DefaultFolderTable, OldProgramInTheFallbackFolder)
{
    // Declared first and so destroyed last, after the scratch registry.
    FallbackFolderSetAside aside;
    // Also fails if an earlier C:\Corvex could not be moved away, so the test does not write into
    // a real installation.
    ASSERT_TRUE(CreateDirectoryA("C:\\Corvex", nullptr));
    Touch("C:\\Corvex\\corvex.exe");
    // Empty roots give no program-files value, which leads to the fallback folder; the corvex.exe
    // in it then turns the result into C:\Corvex32.
    ScratchRegistry registry;
    ComputeDefaultFolder();
    EXPECT_STREQ(DefaultFolder, "C:\\Corvex32");
}

}  // namespace
