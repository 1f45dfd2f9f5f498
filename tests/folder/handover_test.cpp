// The handover's pieces in this process: the version record found in a library image,
// the registry-tree deletion, the registrations removed, the wait for files, and the
// dialog ending with text 1053 when the program carries no stub library (as this test
// program does not).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "folder/dialog/folder_dialog.h"
#include "folder/dialog/handover.h"
#include "folder/paths/install_folder.h"
#include "base/names.h"
#include "base/values.h"
#include "tests/support/boxes.h"
#include "tests/support/driver.h"
#include "tests/support/scenario.h"
#include "tests/support/scratch_registry.h"

namespace {

// A VS_FIXEDFILEINFO with the given file and product version parts.
std::vector<BYTE> Record(WORD a, WORD b, WORD c, WORD d, WORD p = 9)
{
    VS_FIXEDFILEINFO info = {};
    info.dwSignature = 0xFEEF04BD;
    info.dwStrucVersion = 0x00010000;
    info.dwFileVersionMS = DWORD(a) << 16 | b;
    info.dwFileVersionLS = DWORD(c) << 16 | d;
    info.dwProductVersionMS = DWORD(p) << 16;
    const BYTE *bytes = reinterpret_cast<const BYTE *>(&info);
    return std::vector<BYTE>(bytes, bytes + sizeof info);
}

std::vector<BYTE> operator+(std::vector<BYTE> a, const std::vector<BYTE> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<BYTE> Filler(size_t size)
{
    return std::vector<BYTE>(size, 0xBD);  // the signature's first byte, to be looked at
}

TEST(FindFixedFileInfo, TakesTheFirstRecordWhosePartsAreWithinTheBound)
{
    struct Case {
        const char *name;
        std::vector<BYTE> image;
        int found;
        DWORD fileVersionMS;
    };
    const std::vector<BYTE> good = Record(4, 1, 0, 0);
    const Case cases[] = {
        {"record alone", good, 1, 0x00040001},
        {"after filler", Filler(101) + good, 1, 0x00040001},
        {"a part above the bound is passed over", Filler(3) + Record(4, 21, 0, 0) + Record(4, 0, 0, 0), 1, 0x00040000},
        {"a product part above the bound too", Record(4, 1, 0, 0, 21) + Record(4, 2, 0, 0), 1, 0x00040002},
        {"every part at the bound", Record(20, 20, 20, 20, 20), 1, 0x00140014},
        {"nothing within the bound", Record(4, 1, 0, 21) + Filler(60), 0, 0},
        // A record cut by the end of the image: it starts within the last 51 bytes.
        {"cut by the end", Filler(10) + std::vector<BYTE>(good.begin(), good.end() - 1), 0, 0},
        {"shorter than a record", std::vector<BYTE>(good.begin(), good.begin() + 51), 0, 0},
        {"empty", {}, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        VS_FIXEDFILEINFO found = {};
        EXPECT_EQ(c.found, FindFixedFileInfo(c.image.data(), DWORD(c.image.size()), 20, &found));
        EXPECT_EQ(c.fileVersionMS, found.dwFileVersionMS);
    }
}

constexpr char kTree[] = "Software\\cxtest-delete-tree";

bool KeyExists(const std::string &path)
{
    return scenario::KeyExists(HKEY_CURRENT_USER, path.c_str());
}

void MakeKey(const std::string &path)
{
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_CURRENT_USER, path.c_str(), &key));
    RegSetValueExA(key, "value", 0, REG_SZ, reinterpret_cast<const BYTE *>("x"), 2);
    RegCloseKey(key);
}

// The system's own deletion (of later Windows versions), through handles, clears what a
// failed run left.
void ClearTree()
{
    typedef LONG(WINAPI * DeleteTree)(HKEY, LPCSTR);
    auto deleteTree = reinterpret_cast<DeleteTree>(
        reinterpret_cast<void *>(GetProcAddress(GetModuleHandleA("advapi32.dll"), "RegDeleteTreeA")));
    ASSERT_NE(nullptr, deleteTree);
    deleteTree(HKEY_CURRENT_USER, kTree);
    RegDeleteKeyA(HKEY_CURRENT_USER, kTree);
}

class DeleteRegistryTreeTest : public testing::Test {
protected:
    void SetUp() override { ClearTree(); }
    void TearDown() override { ClearTree(); }
};

TEST_F(DeleteRegistryTreeTest, DeletesEverythingBelowTheKeyAndTheKey)
{
    std::string tree = kTree;
    for (const char *path : {"\\a\\b\\c", "\\a\\d", "\\e"})
        MakeKey(tree + path);
    MakeKey(tree + "-sibling");
    EXPECT_EQ(ERROR_SUCCESS, DeleteRegistryTree(HKEY_CURRENT_USER, kTree));
    EXPECT_FALSE(KeyExists(tree));
    EXPECT_TRUE(KeyExists(tree + "-sibling"));
    RegDeleteKeyA(HKEY_CURRENT_USER, (tree + "-sibling").c_str());
}

TEST_F(DeleteRegistryTreeTest, AnAbsentKeyGivesTheErrorAndChangesNothing)
{
    MakeKey(std::string(kTree) + "-sibling");
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, DeleteRegistryTree(HKEY_CURRENT_USER, kTree));
    EXPECT_TRUE(KeyExists(std::string(kTree) + "-sibling"));
    RegDeleteKeyA(HKEY_CURRENT_USER, (std::string(kTree) + "-sibling").c_str());
}

TEST_F(DeleteRegistryTreeTest, ATreeTooDeepToNameIsLeftWhole)
{
    // Two levels of 250 characters: the deeper path has more than 511 characters, more
    // than the buffer it is formed in (and than Wine opens by path). The keys are made one
    // level at a time, each below the one before.
    std::string tree = kTree, level(250, 'k');
    MakeKey(tree + "\\short");
    HKEY keys[3];
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_CURRENT_USER, kTree, &keys[0]));
    for (int i = 1; i < 3; i++)
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(keys[i - 1], level.c_str(), &keys[i]));
    EXPECT_NE(ERROR_SUCCESS, DeleteRegistryTree(HKEY_CURRENT_USER, kTree));
    EXPECT_TRUE(KeyExists(tree));
    HKEY deepest;
    EXPECT_EQ(ERROR_SUCCESS, RegOpenKeyExA(keys[1], level.c_str(), 0, KEY_READ, &deepest)) << "the deepest key went";
    RegCloseKey(deepest);
    for (HKEY key : keys)
        RegCloseKey(key);
}

TEST(RemoveShellExtensionRegistrations, TheInfoTipHandlerGoesOnlyWhenItNamesAProductClass)
{
    struct Case {
        const char *name;
        const char *value;  // the handler's default value; null: none
        DWORD type;
        bool terminator;
        bool removed;
    };
    const Case cases[] = {
        {"the stub's class", "{3f8a61d4-5c27-11ce-8b14-6a7c2e91d0f0}", REG_SZ, true, true},
        {"the last class, in capitals", "{3F8A61D3-5C27-11CE-8B14-6A7C2E91D0F0}", REG_SZ, true, true},
        {"another archiver's class", "{8a9b1c2d-3e4f-4a5b-9c6d-7e8f9a0b1c2d}", REG_SZ, true, false},
        {"a class beside the product's", "{3f8a61d8-5c27-11ce-8b14-6a7c2e91d0f0}", REG_SZ, true, false},
        {"a product class and more", "{3f8a61d4-5c27-11ce-8b14-6a7c2e91d0f0}x", REG_SZ, true, false},
        {"a product class in a long value", "{3f8a61d4-5c27-11ce-8b14-6a7c2e91d0f0}                ", REG_SZ, true, false},
        {"a product class as binary data", "{3f8a61d4-5c27-11ce-8b14-6a7c2e91d0f0}", REG_BINARY, true, false},
        {"empty", "", REG_SZ, true, false},
        {"no default value", nullptr, REG_SZ, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScratchRegistry registry;
        for (const std::string &key : scenario::ProductShellExtensionKeys())
            ScratchRegistry::Set(HKEY_CLASSES_ROOT, (key + "\\InProcServer32").c_str(), nullptr, "x");
        if (c.value != nullptr)
            ScratchRegistry::Set(HKEY_CLASSES_ROOT, InfoTipHandlerKey, nullptr, c.value, c.type, c.terminator);
        else
            ScratchRegistry::Set(HKEY_CLASSES_ROOT, InfoTipHandlerKey, "other", "x");
        EXPECT_EQ(1, RemoveShellExtensionRegistrations());
        for (const std::string &key : scenario::ProductShellExtensionKeys())
            EXPECT_FALSE(scenario::KeyExists(HKEY_CLASSES_ROOT, key.c_str())) << key;
        EXPECT_EQ(c.removed, !scenario::KeyExists(HKEY_CLASSES_ROOT, InfoTipHandlerKey));
        EXPECT_TRUE(scenario::KeyExists(HKEY_CLASSES_ROOT, ".ZIP\\ShellEx"));
    }
}

// A handler value that names a product class but is stored without its terminator is the
// product's too. The case is what the registry really holds after the write: a value the
// registry completed with a terminator would not try the path for one without.
TEST(RemoveShellExtensionRegistrations, TheInfoTipHandlerStoredWithoutItsTerminatorGoes)
{
    ScratchRegistry registry;
    const std::string classId = "{3f8a61d1-5c27-11ce-8b14-6a7c2e91d0f0}";
    ScratchRegistry::Set(HKEY_CLASSES_ROOT, InfoTipHandlerKey, nullptr, classId, REG_SZ, false);
    DWORD stored = ScratchRegistry::StoredSize(HKEY_CLASSES_ROOT, InfoTipHandlerKey, nullptr);
    if (stored != classId.size())
        GTEST_SKIP() << "the registry holds the value in " << stored << " bytes, with a terminator it "
                     << "added: a value without one cannot be made here";
    EXPECT_EQ(1, RemoveShellExtensionRegistrations());
    EXPECT_FALSE(scenario::KeyExists(HKEY_CLASSES_ROOT, InfoTipHandlerKey));
    EXPECT_TRUE(scenario::KeyExists(HKEY_CLASSES_ROOT, ".ZIP\\ShellEx"));
}

// A medium in `folder`: the seven documentation files with one stamp, and setup.cx.
void MakeMedium(const std::string &folder)
{
    for (const char *name : {"README.TXT", "CORVEX.TXT", "LICENSE.TXT", "VENDOR.TXT", "WHATSNEW.TXT",
                             "FILE_ID.DIZ", "ORDER.TXT", "setup.cx"}) {
        HANDLE file = CreateFileA((folder + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written;
        WriteFile(file, name, 8, &written, nullptr);
        SetFileTime(file, nullptr, nullptr, &SetupFileTime);
        CloseHandle(file);
    }
}

DWORD WINAPI PressOk(void *parameter)
{
    const std::string &folder = *static_cast<const std::string *>(parameter);
    HWND dialog = driver::WaitForWindow(GetCurrentProcessId(), "#32770", "Corvex Setup");
    driver::SetControlText(dialog, IDC_FOLDER_FIELD, folder);
    driver::PressButton(dialog, IDOK);
    return 0;
}

TEST(FolderDialog, WithoutTheStubLibraryTheCommittedDialogEndsWith1006)
{
    std::string base = scenario::FreshFolder("handover-no-stub");
    CreateDirectoryA((base + "medium").c_str(), nullptr);
    SetupInstance = GetModuleHandleA(nullptr);
    lstrcpyA(SetupCaption, "Corvex Setup");
    GetSystemTimeAsFileTime(&SetupFileTime);
    lstrcpyA(SetupDir, (base + "medium\\").c_str());
    MakeMedium(SetupDir);
    std::string install = base + "Corvex";
    char saved[MAX_PATH];
    GetCurrentDirectoryA(sizeof saved, saved);

    BoxRecorder boxes;
    HANDLE presser = CreateThread(nullptr, 0, PressOk, &install, 0, nullptr);
    INT_PTR result = DialogBoxParamA(SetupInstance, MAKEINTRESOURCEA(IDD_INSTALL_FOLDER), nullptr,
                                     InstallFolderDialog, 0);
    WaitForSingleObject(presser, 20000);
    CloseHandle(presser);
    SeenBox box = boxes.FinishOne();
    SetCurrentDirectoryA(saved);

    EXPECT_EQ(FOLDER_FAILED, result);
    EXPECT_EQ("Setup kann nicht auf die Explorer-Erweiterungsdatei f\xFCr diese Corvex-Version zugreifen.",
              box.text);
    EXPECT_EQ("Corvex Setup", box.caption);
    EXPECT_EQ(UINT(MB_ICONERROR), box.icon);
    // The folder was made and entered before the stub was needed; nothing was written.
    EXPECT_EQ(install, std::string(InstallDir));
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(install.c_str()));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((install + "\\CXSHLSTB.DLL").c_str()));
}

}  // namespace
