// SameFolder and SameFile over one table of spellings, answered twice: by the system's
// identity of the two (the handle route), and with that route refused as the Windows 95
// family refuses it (its sharing mode is an invalid parameter there), by their full long
// names.
#include <gtest/gtest.h>

#include <string>

#include "folder/paths/paths.h"
#include "tests/support/scenario.h"

namespace {

// Each row of the table becomes two tests, one per Route. SetUp builds two folders and two files,
// notes their short names, makes the base the current folder and, for Route::Name, points the
// IdentityOpen hook at a function that refuses the handle route. The test then turns the row's
// shorthand into real paths and compares the answer with the row's. The counter here shows that
// the refusal was really met, and TearDown puts the hook and the current folder back.
int refusedOpens;

// Windows 95, 98 and Me know no FILE_SHARE_DELETE.
HANDLE WINAPI RefuseAsWindows95(LPCSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                                DWORD creation, DWORD flags, HANDLE pattern)
{
    // Only opens that ask for FILE_SHARE_DELETE are refused; others go on to CreateFileA
    // unchanged.
    if (share & FILE_SHARE_DELETE) {
        refusedOpens++;
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    return CreateFileA(path, access, share, security, creation, flags, pattern);
}

enum class Route { Handle, Name };
enum class Kind { Folder, File };

struct IdentityCase {
    const char *what;
    Kind kind;
    const char *first;   // "@" stands for the test's folder; "~" and "^" for short forms
    const char *second;
    bool same;
};

class Identity : public testing::TestWithParam<std::tuple<Route, IdentityCase>> {
protected:
    void SetUp() override
    {
        base_ = scenario::FreshFolder("folder-identity-" + std::to_string(GetCurrentProcessId()));
        ASSERT_TRUE(CreateDirectoryA((base_ + "Long Folder Name").c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryA((base_ + "Other Folder").c_str(), nullptr));
        for (const char *name : {"Long Folder Name\\Some File.txt", "Long Folder Name\\Other File.txt"}) {
            HANDLE file = CreateFileA((base_ + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
            ASSERT_NE(file, INVALID_HANDLE_VALUE);
            CloseHandle(file);
        }
        shortFolder_ = Short(base_ + "Long Folder Name");
        shortFile_ = Short(base_ + "Long Folder Name\\Some File.txt");
        // A volume can be set to make no short names. The short-name rows would then not test a
        // short form at all, so the test stops here.
        ASSERT_NE(shortFolder_.find('~'), std::string::npos) << "no short name: " << shortFolder_;
        GetCurrentDirectoryA(sizeof saved_, saved_);
        // Rows without "@" are relative paths and resolve against this folder.
        SetCurrentDirectoryA(base_.c_str());
        refusedOpens = 0;
        if (std::get<0>(GetParam()) == Route::Name)
            IdentityOpen = RefuseAsWindows95;
    }
    void TearDown() override
    {
        // The hook is global to the program: left in place, it would refuse the opens of later
        // tests too.
        IdentityOpen = CreateFileA;
        // Windows does not remove a folder that is a process's current one, so this comes before
        // the deletion.
        SetCurrentDirectoryA(saved_);
        scenario::DeleteTree(base_);
    }
    static std::string Short(const std::string &path)
    {
        char shortForm[MAX_PATH] = "";
        GetShortPathNameA(path.c_str(), shortForm, sizeof shortForm);
        return shortForm;
    }
    // "@Other Folder" becomes the base followed by "Other Folder", and "@" alone the base itself.
    // Text without a mark comes back as it is.
    std::string Spelt(const char *text)
    {
        std::string path(text);
        if (path == "~")
            return shortFolder_;
        if (path == "^")
            return shortFile_;
        if (!path.empty() && path[0] == '@')
            path = base_ + path.substr(1);
        return path;
    }
    std::string base_, shortFolder_, shortFile_;
    char saved_[MAX_PATH] = "";
};

TEST_P(Identity, AnswersWhatTheDiskHolds)
{
    const IdentityCase &c = std::get<1>(GetParam());
    std::string first = Spelt(c.first), second = Spelt(c.second);
    // The kind chooses the function, not what lies on the disk: "a folder as a file" hands
    // SameFile an existing folder, twice in the same spelling, and expects false.
    bool same = c.kind == Kind::Folder ? SameFolder(first.c_str(), second.c_str())
                                       : SameFile(first.c_str(), second.c_str());
    EXPECT_EQ(same, c.same) << c.what << ": " << first << " | " << second;
    // Without this check the Name half could pass with the handle route still answering, and would
    // show nothing about the comparison by names.
    if (std::get<0>(GetParam()) == Route::Name)
        EXPECT_GT(refusedOpens, 0) << "the handle route was not asked";
}

// Equal spelling is not enough for a match: "both missing" gives one path twice and expects false,
// since nothing on the disk stands behind it. Both routes must give the same answer to a row, so a
// row cannot hold a result that is true of one route only.
const IdentityCase kCases[] = {
    {"itself", Kind::Folder, "@Long Folder Name", "@Long Folder Name", true},
    {"another case", Kind::Folder, "@Long Folder Name", "@LONG folder NAME", true},
    {"forward slashes", Kind::Folder, "@Long Folder Name", "@Long Folder Name/", true},
    {"trailing separator", Kind::Folder, "@Long Folder Name\\", "@Long Folder Name", true},
    {"dot components", Kind::Folder, "@Long Folder Name\\.", "@Other Folder\\..\\Long Folder Name", true},
    {"relative", Kind::Folder, "Long Folder Name", "@Long Folder Name", true},
    {"drive letter case", Kind::Folder, "c:\\", "C:/", true},
    {"short name", Kind::Folder, "~", "@Long Folder Name", true},
    {"another folder", Kind::Folder, "@Long Folder Name", "@Other Folder", false},
    {"its parent", Kind::Folder, "@Long Folder Name", "@", false},
    {"a missing folder", Kind::Folder, "@Long Folder Name", "@Missing Folder", false},
    {"both missing", Kind::Folder, "@Missing Folder", "@Missing Folder", false},
    {"a wildcard", Kind::Folder, "@Long Folder Name", "@Long Folder*", false},
    {"a file itself", Kind::File, "@Long Folder Name\\Some File.txt", "@long folder name/SOME FILE.TXT", true},
    {"a file's short name", Kind::File, "^", "@Long Folder Name\\Some File.txt", true},
    {"a file relative", Kind::File, "Long Folder Name\\.\\Some File.txt", "@Long Folder Name\\Some File.txt", true},
    {"another file", Kind::File, "@Long Folder Name\\Some File.txt", "@Long Folder Name\\Other File.txt", false},
    {"a missing file", Kind::File, "@Long Folder Name\\Some File.txt", "@Long Folder Name\\Missing.txt", false},
    {"a folder as a file", Kind::File, "@Long Folder Name", "@Long Folder Name", false},
    {"a file's missing folder", Kind::File, "@Missing\\Some File.txt", "@Missing\\Some File.txt", false},
};

// Combine pairs both routes with the 20 rows, which makes 40 tests, each with a freshly built
// folder.
INSTANTIATE_TEST_SUITE_P(Table, Identity,
                         testing::Combine(testing::Values(Route::Handle, Route::Name),
                                          testing::ValuesIn(kCases)));

}  // namespace
