// CreateFolderTree and CreateFolderChain: nested new folders, existing folders, mixed
// separators and the floors that keep drives and servers out of the chain.
#include <gtest/gtest.h>

#include <string>

#include "folder/paths/paths.h"
#include "tests/support/scenario.h"

namespace {

bool IsFolder(const std::string &path)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

class FolderTree : public testing::Test {
protected:
    void SetUp() override
    {
        base_ = scenario::FreshFolder("folder-tree-" + std::to_string(GetCurrentProcessId()));
    }
    void TearDown() override { scenario::DeleteTree(base_); }
    std::string base_;
};

TEST_F(FolderTree, CreatesEveryMissingLevel)
{
    char path[MAX_PATH];
    strcpy(path, (base_ + "A\\B\\C").c_str());
    EXPECT_EQ(CreateFolderTree(path), 0);
    EXPECT_EQ(std::string(path), base_ + "A\\B\\C") << "the path is restored";
    EXPECT_TRUE(IsFolder(base_ + "A") && IsFolder(base_ + "A\\B") && IsFolder(base_ + "A\\B\\C"));

    // Existing folders fail at every level down to the floor.
    EXPECT_EQ(CreateFolderTree(path), -1);
    strcpy(path, base_.c_str());
    EXPECT_EQ(CreateFolderTree(path), -1);

    // One more level below an existing one.
    strcpy(path, (base_ + "A\\B\\C\\D").c_str());
    EXPECT_EQ(CreateFolderTree(path), 0);
    EXPECT_TRUE(IsFolder(base_ + "A\\B\\C\\D"));
}

TEST_F(FolderTree, ForwardSlashesComeBackAsBackslashes)
{
    char path[MAX_PATH];
    strcpy(path, (base_ + "D/E/F").c_str());
    EXPECT_EQ(CreateFolderTree(path), 0);
    EXPECT_TRUE(IsFolder(base_ + "D\\E\\F"));
    // Every separator that was cut at is put back as a backslash.
    EXPECT_EQ(std::string(path), base_ + "D\\E\\F");
}

TEST_F(FolderTree, FloorsAndUnreachableRoots)
{
    struct Case {
        const char *path;
    } const cases[] = {
        {"C:"}, {"Q:\\nowhere\\at\\all"}, {"\\\\server"}, {"\\\\server\\share"},
        {"\\\\server\\share\\new\\deeper"},
    };
    for (const Case &c : cases) {
        char path[MAX_PATH];
        strcpy(path, c.path);
        EXPECT_EQ(CreateFolderTree(path), -1) << c.path;
        EXPECT_STREQ(path, c.path);
    }
    // A chain with its floor at the end of the text makes one attempt only.
    char path[MAX_PATH];
    strcpy(path, (base_ + "G\\H").c_str());
    EXPECT_EQ(CreateFolderChain(path, path + strlen(path)), -1);
    EXPECT_FALSE(IsFolder(base_ + "G"));
    // A floor behind the last separator keeps the chain from making the parent.
    char *floor = path + base_.size() + 1;  // at "\H"
    EXPECT_EQ(CreateFolderChain(path, floor + 1), -1);
    EXPECT_FALSE(IsFolder(base_ + "G"));
    EXPECT_EQ(CreateFolderChain(path, floor), 0);
    EXPECT_TRUE(IsFolder(base_ + "G\\H"));
}

}  // namespace
