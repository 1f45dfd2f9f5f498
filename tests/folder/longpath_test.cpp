// ExpandLongPath over a small tree made by the test: short names, wildcards, roots,
// trailing separators and the capacity, and ExpandLongPathInPlace's all-or-nothing copy.
#include <gtest/gtest.h>

#include <string>

#include "folder/paths/paths.h"
#include "tests/support/scenario.h"

namespace {

class LongPath : public testing::Test {
protected:
    void SetUp() override
    {
        base_ = scenario::FreshFolder("folder-longpath-" + std::to_string(GetCurrentProcessId()));
        ASSERT_TRUE(CreateDirectoryA((base_ + "Long Folder Name").c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryA((base_ + "Long Folder Name\\Inner Directory").c_str(), nullptr));
        HANDLE file = CreateFileA((base_ + "Long Folder Name\\Inner Directory\\some file.txt").c_str(),
                                  GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        CloseHandle(file);
    }
    void TearDown() override { scenario::DeleteTree(base_); }

    // The system's short form of an existing path.
    std::string Short(const std::string &path)
    {
        char shortPath[MAX_PATH] = "";
        GetShortPathNameA(path.c_str(), shortPath, sizeof shortPath);
        return shortPath;
    }

    std::string Expand(const std::string &path, int capacity = 261, int *length = nullptr)
    {
        char output[300];
        memset(output, '#', sizeof output);
        int result = ExpandLongPath(path.c_str(), output, capacity);
        if (length != nullptr)
            *length = result;
        for (int i = capacity + 2; i < static_cast<int>(sizeof output); i++)
            if (output[i] != '#') {
                ADD_FAILURE() << "wrote byte " << i << " with capacity " << capacity;
                break;
            }
        return result > 0 ? std::string(output) : "(failed: " + std::string(output) + ")";
    }

    std::string base_;  // C:\cxtest\folder-longpath-<pid>\, long names only
};

TEST_F(LongPath, ShortNamesBecomeLongNames)
{
    std::string dir = base_ + "Long Folder Name\\Inner Directory";
    std::string shortDir = Short(dir);
    ASSERT_NE(shortDir, dir) << "the system gives no short names here";
    int length = 0;
    EXPECT_EQ(Expand(Short(dir + "\\some file.txt"), 261, &length), dir + "\\some file.txt");
    EXPECT_EQ(length, static_cast<int>((dir + "\\some file.txt").size()));
    EXPECT_EQ(Expand(shortDir), dir);
    // Forward slashes are read as separators and written as backslashes.
    std::string slashed = shortDir;
    for (char &c : slashed)
        if (c == '\\')
            c = '/';
    EXPECT_EQ(Expand(slashed), "C:/" + dir.substr(3));
}

TEST_F(LongPath, AWildcardLastComponentStaysAndAWildcardFolderTakesItsFirstMatch)
{
    std::string dir = base_ + "Long Folder Name\\Inner Directory";
    // A wildcard last component stays; the directories before it are expanded.
    EXPECT_EQ(Expand(Short(dir) + "\\*.txt"), dir + "\\*.txt");
    EXPECT_EQ(Expand(Short(dir) + "\\some?file.*"), dir + "\\some?file.*");
    // A wildcard directory component becomes the first entry that matches it.
    EXPECT_EQ(Expand(base_ + "Long*\\*.txt"), base_ + "Long Folder Name\\*.txt");
    // Find-first takes no wildcard in a folder above the last one, so this fails.
    EXPECT_EQ(Expand(base_ + "Long*\\Inner*\\*.txt").substr(0, 8), "(failed:");
}

TEST_F(LongPath, RootsAndDotsStayAsWrittenAndAFailureKeepsWhatWasWritten)
{
    // A path ending in "\." ends in the directory's backslash; dot components stay.
    EXPECT_EQ(Expand(base_ + "Long Folder Name\\."), base_ + "Long Folder Name\\");
    std::string shortDir = Short(base_ + "Long Folder Name");
    EXPECT_EQ(Expand(shortDir + "\\.\\..\\Long Folder Name\\.."),
              base_ + "Long Folder Name\\.\\..\\Long Folder Name\\..");
    struct Case {
        std::string path, partial;  // a failure leaves what was written so far
    } const cases[] = {
        {base_ + "Long Folder Name\\", base_ + "Long Folder Name\\"},  // trailing separator
        {"C:\\", "C:\\"},                                                // bare drive root
        {"\\Corvex", ""},                                                // empty first prefix
        {base_ + "missing\\some file.txt", base_},
        {base_ + "Long Folder Name\\missing.txt", base_ + "Long Folder Name\\"},
        {"\\\\server\\share\\dir\\file", "\\\\server\\share\\"},           // root copied as written
        {"//server/share", "//server/share"},                              // no separator after the share
        {"\\\\server", "\\\\server"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Expand(c.path), "(failed: " + c.partial + ")") << c.path;
}

TEST_F(LongPath, AResultBeyondTheCapacityFailsWhole)
{
    std::string file = base_ + "Long Folder Name\\Inner Directory\\some file.txt";
    std::string shortFile = Short(file);
    int exact = static_cast<int>(file.size());
    EXPECT_EQ(Expand(shortFile, exact), file);
    EXPECT_EQ(Expand(shortFile, exact - 1).substr(0, 8), "(failed:");
    // A directory that just fits is still followed by its backslash.
    std::string dir = base_ + "Long Folder Name\\.";
    EXPECT_EQ(Expand(dir, static_cast<int>(dir.size()) - 2).substr(0, 8), "(failed:");
    // Paths longer than 259 characters are refused whole.
    EXPECT_EQ(Expand(base_ + std::string(260, 'x')), "(failed: )");
}

TEST_F(LongPath, InPlaceCopiesOnlyASuccess)
{
    std::string file = base_ + "Long Folder Name\\Inner Directory\\some file.txt";
    char path[264];
    strcpy(path, Short(file).c_str());
    EXPECT_EQ(ExpandLongPathInPlace(path, sizeof path), path);
    EXPECT_EQ(std::string(path), file);

    std::string missing = Short(base_ + "Long Folder Name") + "\\missing";
    strcpy(path, missing.c_str());
    ExpandLongPathInPlace(path, sizeof path);
    EXPECT_EQ(std::string(path), missing);

    // A long form that does not fit the caller's buffer leaves the path as it was.
    std::string shortFile = Short(file);
    strcpy(path, shortFile.c_str());
    ExpandLongPathInPlace(path, static_cast<int>(file.size()));
    EXPECT_EQ(std::string(path), shortFile);
}

}  // namespace
