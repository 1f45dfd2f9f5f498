// The real SETUP.EXE from the folder dialog to the hand-off: the shell-extension handover
// (timed from outside), program files in use, the stub library, and whole installations
// with their cancellations and full drives.
#include "tests/install/install_support.h"

#include "base/catalogue.h"
#include "base/names.h"
#include "tests/support/scenario.h"

namespace install {
namespace {

std::string BuiltStub()
{
    return scenario::BuildFolder() + "shlstub\\CXSHLSTB.DLL";
}

std::string FakeStub(const std::string &version)
{
    return scenario::BuildFolder() + "tests\\fakes\\stubs\\" + version + "\\CXSHLSTB.DLL";
}

bool SameTimes(const std::string &path, const FILETIME &stamp)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    FILETIME created = {}, accessed = {}, written = {};
    GetFileTime(file, &created, &accessed, &written);
    CloseHandle(file);
    return SameTime(created, stamp) && SameTime(accessed, stamp) && SameTime(written, stamp);
}

// The sixteen keys the handover and the hand-off remove: the product's own fifteen and the
// .ZIP type's info-tip handler, whose default value names the class that serves it.
std::vector<std::string> Registrations()
{
    std::vector<std::string> keys = scenario::ProductShellExtensionKeys();
    keys.push_back(InfoTipHandlerKey);
    return keys;
}
const char *const kInfoTipHandler = InfoTipHandlerKey;

// Keys beside them that are not the product's.
const char *const kNeighbours[] = {
    "CLSID\\{3f8a61d8-5c27-11ce-8b14-6a7c2e91d0f0}", "Directory\\shellex\\DragDropHandlers\\Other",
};

void SetDefaultValue(const std::string &key, const std::string &value)
{
    HKEY created;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_CLASSES_ROOT, key.c_str(), &created));
    RegSetValueExA(created, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE *>(value.c_str()), DWORD(value.size() + 1));
    RegCloseKey(created);
}

std::string DefaultValue(const std::string &key)
{
    char value[256] = "";
    DWORD size = sizeof value - 1;
    RegGetValueA(HKEY_CLASSES_ROOT, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, value, &size);
    return value;
}

void Register()
{
    for (const std::string &key : Registrations())
        SetDefaultValue(key + "\\InProcServer32", "x");
    SetDefaultValue(kInfoTipHandler, "{3F8A61D7-5C27-11CE-8B14-6A7C2E91D0F0}");
    for (const char *key : kNeighbours) {
        HKEY created;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_CLASSES_ROOT, key, &created));
        RegCloseKey(created);
    }
}

void ExpectRegistrationsGone()
{
    for (const std::string &key : Registrations())
        EXPECT_FALSE(scenario::KeyExists(HKEY_CLASSES_ROOT, key.c_str())) << key;
    for (const char *key : kNeighbours) {
        EXPECT_TRUE(scenario::KeyExists(HKEY_CLASSES_ROOT, key)) << key;
        RegDeleteKeyA(HKEY_CLASSES_ROOT, key);
    }
}

class Handover : public Scenario {
protected:
    void TearDown() override
    {
        Scenario::TearDown();
        for (const char *key : kNeighbours)
            RegDeleteKeyA(HKEY_CLASSES_ROOT, key);
    }

    // Polls static 107 until it shows `row`; the time since `start`, or ~0 after 20 s.
    DWORD WhenRowShows(const std::string &row, DWORD start)
    {
        while (GetTickCount() - start < 20000) {
            if (driver::ControlText(dialog_, IDC_FOLDER_HINT) == row)
                return GetTickCount() - start;
            Sleep(10);
        }
        ADD_FAILURE() << "static 107 never showed \"" << row << "\"";
        return ~0u;
    }
};

TEST_F(Handover, WithNoExtensionFilesTheStubIsWrittenWithTheSetupsTime)
{
    StartSetup(Medium("sample"));
    ASSERT_NE(nullptr, dialog_);
    Accept(install_);
    ExpectHandOff();
    std::string stub = install_ + "\\CXSHLSTB.DLL";
    // The times before the file is read (reading it moves its last-access time).
    EXPECT_TRUE(SameTimes(stub, WriteTime(Medium("sample") + "SETUP.EXE")));
    EXPECT_EQ(scenario::ReadFile(BuiltStub()), scenario::ReadFile(stub));
}

TEST_F(Handover, AStubOfTheSameVersionIsNeitherWaitedForNorWritten)
{
    CreateDirectoryA(install_.c_str(), nullptr);
    std::string stub = install_ + "\\CXSHLSTB.DLL";
    ASSERT_TRUE(CopyFileA(FakeStub("4.1.0.0").c_str(), stub.c_str(), FALSE));
    FILETIME before = WriteTime(stub);
    StartSetup(Medium("sample"));
    ASSERT_NE(nullptr, dialog_);
    DWORD pressed = GetTickCount();
    Accept(install_);
    ExpectHandOff();
    EXPECT_LT(GetTickCount() - pressed, 5000u);
    EXPECT_EQ(scenario::ReadFile(FakeStub("4.1.0.0")), scenario::ReadFile(stub)) << "rewritten";
    EXPECT_TRUE(SameTime(before, WriteTime(stub)));
}

// An installed stub whose version is not the embedded one's (4.1.0.0): an older one, and
// one that differs only in the version's low 32 bits.
class AnotherStubVersion : public Handover, public testing::WithParamInterface<const char *> {};

INSTANTIATE_TEST_SUITE_P(Installed, AnotherStubVersion, testing::Values("4.0.0.0", "4.1.0.1"),
                         [](const testing::TestParamInfo<const char *> &info) {
                             std::string name = std::string("Version_") + info.param;
                             for (char &c : name)
                                 if (c == '.')
                                     c = '_';
                             return name;
                         });

TEST_P(AnotherStubVersion, IsWaitedForAndOverwritten)
{
    CreateDirectoryA(install_.c_str(), nullptr);
    std::string stub = install_ + "\\CXSHLSTB.DLL";
    ASSERT_TRUE(CopyFileA(FakeStub(GetParam()).c_str(), stub.c_str(), FALSE));
    // Held until the wait has shown its first asterisk: the setup's start-up, however long
    // it takes, is not part of the wait.
    HoldFile(stub);
    StartSetup(Medium("sample"));
    ASSERT_NE(nullptr, dialog_);
    DWORD pressed = GetTickCount();
    Accept(install_);
    EXPECT_LT(WhenRowShows("*", pressed), 3000u);  // waited, for more than a second and a half
    ReleaseFiles();
    ExpectHandOff();
    EXPECT_TRUE(SameTimes(stub, WriteTime(Medium("sample") + "SETUP.EXE")));
    EXPECT_EQ(scenario::ReadFile(BuiltStub()), scenario::ReadFile(stub));
}

TEST_F(Handover, TheWaitIsShownInTheDialogUntilTheExtensionIsFree)
{
    CreateDirectoryA(install_.c_str(), nullptr);
    // Held until the test has seen two asterisks, however long the setup takes to come
    // up: a hold of fixed length, counted from before the start, could end before them.
    HoldFile(install_ + "\\" REAL_EXTENSION_NAME);
    StartSetup(Medium("sample"));
    ASSERT_NE(nullptr, dialog_);
    std::string status = driver::ControlText(dialog_, IDC_FOLDER_STATUS);
    DWORD pressed = GetTickCount();
    Accept(install_);
    // The notice after the first half second, then an asterisk per further second.
    DWORD notice = ~0u;
    while (GetTickCount() - pressed < 5000 && notice == ~0u)
        if (driver::ControlText(dialog_, IDC_FOLDER_STATUS) != status)
            notice = GetTickCount() - pressed;
        else
            Sleep(10);
    EXPECT_EQ(CatalogueText(1029), driver::ControlText(dialog_, IDC_FOLDER_STATUS));
    EXPECT_GE(notice, 450u);
    EXPECT_LE(notice, 1200u);
    DWORD one = WhenRowShows("*", pressed);
    DWORD two = WhenRowShows("**", pressed);
    EXPECT_GE(one, 1400u);
    EXPECT_LE(one, 2200u);
    EXPECT_GE(two, 2400u);
    EXPECT_LE(two, 3200u);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog_, IDC_FOLDER_FIELD)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog_, IDOK)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog_, IDCANCEL)));
    ReleaseFiles();
    ExpectHandOff();
}

// The extension stays busy: fifteen asterisks, then the question after about 16.5 s.
class BusyExtension : public Handover {
protected:
    driver::MessageBox WaitForQuestion()
    {
        CreateDirectoryA(install_.c_str(), nullptr);
        HoldFile(install_ + "\\cxshlex1.dll");
        Register();
        StartSetup(Medium("sample"));
        EXPECT_NE(nullptr, dialog_);
        DWORD pressed = GetTickCount();
        Accept(install_);
        // The upper bound counts from the first asterisk: how long the checks before the
        // wait took is the machine's load, not the wait's.
        DWORD first = WhenRowShows("*", pressed);
        driver::MessageBox box = driver::WaitForMessageBox(setup_.id, 30000);
        DWORD asked = GetTickCount() - pressed;
        EXPECT_GE(asked, 16400u);
        EXPECT_LE(asked - first, 16500u);
        EXPECT_EQ(std::string(15, '*'), driver::ControlText(dialog_, IDC_FOLDER_HINT));
        std::string question = std::string(CatalogueText(1039)).substr(1) + std::string(CatalogueText(1040)).substr(1) +
                               std::string(CatalogueText(1041)).substr(1) + CatalogueText(1042);
        EXPECT_EQ(question, box.text);
        EXPECT_EQ(UINT(MB_ICONERROR), box.icon);
        EXPECT_EQ((std::vector<int>{IDYES, IDNO}), box.buttons);
        ExpectOwnedByDialog(box);
        return box;
    }
};

TEST_F(BusyExtension, NoEndsTheSetupWithItsFailureText)
{
    driver::MessageBox box = WaitForQuestion();
    Answer(box, IDNO);
    ExpectFailureEnd();
    EXPECT_TRUE(scenario::KeyExists(HKEY_CLASSES_ROOT, Registrations()[0].c_str()));
}

TEST_F(BusyExtension, YesSwitchesTheExtensionOffAndEndsQuietly)
{
    driver::MessageBox box = WaitForQuestion();
    Answer(box, IDYES);
    driver::MessageBox notice = driver::WaitForMessageBox(setup_.id);
    std::string text = std::string(CatalogueText(1046)).substr(1) + std::string(CatalogueText(1047)).substr(1) +
                       CatalogueText(1048);
    EXPECT_EQ(text, notice.text);
    EXPECT_EQ(UINT(MB_ICONINFORMATION), notice.icon);
    ExpectOwnedByDialog(notice);
    Answer(notice, IDOK);
    EXPECT_EQ(0u, driver::WaitForExit(setup_));
    EXPECT_TRUE(driver::TopLevelWindows(setup_.id, nullptr).empty());
    EXPECT_FALSE(Exists(record_)) << "the main program was started";
    ExpectRegistrationsGone();
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Orlend Works\\Corvex\\fm", 0, KEY_READ, &key));
    // The setup states one byte, "0", without a terminator; Wine's registry adds the
    // terminator to a string value as it stores it, so what can be read back is "0".
    char data[8] = {};
    DWORD type = 0, size = sizeof data;
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExA(key, "shlExt", nullptr, &type, reinterpret_cast<BYTE *>(data), &size));
    RegCloseKey(key);
    EXPECT_EQ(DWORD(REG_SZ), type);
    EXPECT_STREQ("0", data);
}

TEST_F(Handover, AProgramFileInUseEndsTheSetup)
{
    CreateDirectoryA(install_.c_str(), nullptr);
    HoldFile(install_ + "\\cxhotlst.exe");
    StartSetup(Medium("sample"));
    ASSERT_NE(nullptr, dialog_);
    Accept(install_);
    driver::MessageBox box = ExpectBox(TextWith(1055, "cxhotlst.exe"), MB_ICONERROR, {IDOK});
    ExpectOwnedByDialog(box);
    Answer(box, IDOK);
    ExpectFailureEnd();
}

class WholeInstall : public Scenario {
protected:
    void SetUp() override
    {
        Scenario::SetUp();
        small_ = scenario::ReadFile(scenario::BuildFolder() + "tests\\install\\small-drives.txt");
    }

    void TearDown() override
    {
        Scenario::TearDown();
        // What Register() made and the setup was to leave.
        scenario::DeleteKeyTree(HKEY_CLASSES_ROOT, kInfoTipHandler);
        for (const char *key : kNeighbours)
            RegDeleteKeyA(HKEY_CLASSES_ROOT, key);
    }

    std::string small_;
};

TEST_F(WholeInstall, TheDefaultsInstallEveryFileAndHandOver)
{
    // The proposed folder is the program-files folder's; it is this scenario's alone.
    char programFiles[MAX_PATH] = "";
    DWORD size = sizeof programFiles;
    RegGetValueA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir",
                 RRF_RT_REG_SZ, nullptr, programFiles, &size);
    std::string folder = std::string(programFiles) + "\\Corvex";
    scenario::DeleteTree(folder);
    Register();

    StartSetup(Medium("sample"), "-argv0 C:\\Downloads\\corvex.zip");
    ASSERT_NE(nullptr, dialog_);
    EXPECT_EQ(folder, driver::ControlText(dialog_, IDC_FOLDER_FIELD));
    driver::PressButton(dialog_, IDOK);
    ExpectHandOff();
    EXPECT_EQ("commandline=\"" + folder + "\\CORVEX32.EXE\" /installS /f:\"C:\\Downloads\\corvex.zip\"\r\n"
              "folder=" + folder + "\r\n", scenario::ReadFile(record_));
    ExpectRegistrationsGone();

    FILETIME program = WriteTime(folder + "\\CORVEX32.EXE");
    for (const char *name : kProduct)
        EXPECT_TRUE(Exists(folder + "\\" + name)) << name;
    EXPECT_FALSE(Exists(folder + "\\CORVEX32.EX_"));
    for (const char *name : kDocs) {
        EXPECT_EQ(scenario::ReadFile(Medium("sample") + name), scenario::ReadFile(folder + "\\" + name)) << name;
        EXPECT_TRUE(SameTime(program, WriteTime(folder + "\\" + name))) << name;
    }
    EXPECT_TRUE(SameTimes(folder + "\\CXSHLSTB.DLL", WriteTime(Medium("sample") + "SETUP.EXE")));
    scenario::DeleteTree(folder);
}

TEST_F(WholeInstall, AnotherArchiversInfoTipHandlerSurvives)
{
    // The .ZIP type belongs to another archiver, whose info-tip handler has the key the
    // product's would have; the product's other registrations are there too.
    const std::string foreign = "{8a9b1c2d-3e4f-4a5b-9c6d-7e8f9a0b1c2d}";
    Register();
    SetDefaultValue(kInfoTipHandler, foreign);

    StartSetup(Medium("sample"));
    ASSERT_NE(nullptr, dialog_);
    Accept(install_);
    ExpectHandOff();
    EXPECT_EQ(foreign, DefaultValue(kInfoTipHandler));
    EXPECT_TRUE(scenario::KeyExists(HKEY_CLASSES_ROOT, (std::string(kInfoTipHandler) + "\\InProcServer32").c_str()));
    for (const std::string &key : scenario::ProductShellExtensionKeys())
        EXPECT_FALSE(scenario::KeyExists(HKEY_CLASSES_ROOT, key.c_str())) << key;
}

TEST_F(WholeInstall, TheHandOffTextComesWholeFromAQuotedProgramPathWithBlanks)
{
    // The program's own name, quoted because of its blank, is no part of the arguments.
    std::string medium = CopyMedium("sample", base_ + "a medium");
    StartSetup(medium, "-argv0   \"C:\\My Files\\x.zip\" -q ");
    ASSERT_NE(nullptr, dialog_);
    Accept(install_);
    ExpectHandOff();
    EXPECT_EQ("commandline=\"" + install_ + "\\CORVEX32.EXE\" /installS /f:\"\"C:\\My Files\\x.zip\" -q \"\r\n"
              "folder=" + install_ + "\r\n", scenario::ReadFile(record_));
}

TEST_F(WholeInstall, TheLongestFolderTakesEveryFileAndOneCharacterMoreIsRefused)
{
    // 246 characters, a separator and a 12-character name (WHATSNEW.TXT, CORVEX32.EXE):
    // 259 characters, the longest path there is. One more is refused before anything is
    // made, not found out after the whole archive was extracted.
    const std::string longest = base_ + std::string(246 - base_.size(), 'x');
    StartSetup(Medium("sample"));
    ASSERT_NE(nullptr, dialog_);
    for (const std::string &tooLong : {longest + "y", longest + "y\\"}) {
        SCOPED_TRACE(tooLong.size());
        Accept(tooLong);
        driver::MessageBox box = ExpectBox(CatalogueText(1024), MB_ICONERROR, {IDOK});
        ExpectOwnedByDialog(box);
        Answer(box, IDOK);
        ExpectDialogOpen();
        EXPECT_FALSE(Exists(longest + "y"));
    }
    Accept(longest);
    ExpectHandOff();
    EXPECT_EQ("commandline=\"" + longest + "\\CORVEX32.EXE\" /installS /f:\"C:\\x.zip\"\r\n"
              "folder=" + longest + "\r\n", scenario::ReadFile(record_));
    for (const char *name : kProduct)
        EXPECT_TRUE(Exists(longest + "\\" + name)) << name;
    for (const char *name : kDocs)
        EXPECT_TRUE(Exists(longest + "\\" + name)) << name;
    for (const char *name : {"CORVEX32.EXE", "CXSHLSTB.DLL"})
        EXPECT_TRUE(Exists(longest + "\\" + name)) << name;
}

// Deletes everything in the drive's root `root` ("X:\"), but not the root: the folder a
// drive of the prefix maps would go with it.
void EmptyDrive(const std::string &root)
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((root + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        std::string name = found.cFileName;
        if (name == "." || name == "..")
            continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            scenario::DeleteTree(root + name);
        else
            DeleteFileA((root + name).c_str());
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

TEST_F(WholeInstall, ADriveIsInstalledIntoItsRootAndEnteredThereWhateverItsCurrentFolder)
{
    // The setup starts in V:\sub, so the current folder of drive V: is not its root: a
    // drive that is entered by its letter and colon alone lands there.
    for (const char *typed : {"V:", "V:\\", "V:/"}) {
        SCOPED_TRACE(typed);
        EmptyDrive("V:\\");
        ASSERT_TRUE(CreateDirectoryA("V:\\sub", nullptr));
        StartSetup(Medium("sample"), "-argv0 C:\\x.zip", "V:\\sub");
        ASSERT_NE(nullptr, dialog_);
        Accept(typed);
        ExpectHandOff();
        EXPECT_EQ("commandline=\"V:\\CORVEX32.EXE\" /installS /f:\"C:\\x.zip\"\r\nfolder=V:\\\r\n",
                  scenario::ReadFile(record_));
        for (const char *name : {"CORVEX32.EXE", "CXSHLSTB.DLL", "CXDATA.BIN", "README.TXT"}) {
            EXPECT_TRUE(Exists(std::string("V:\\") + name)) << name;
            EXPECT_FALSE(Exists(std::string("V:\\sub\\") + name)) << name;
        }
        driver::Stop(setup_);
        DeleteFileA(record_.c_str());
    }
    EmptyDrive("V:\\");
}

TEST_F(WholeInstall, CancelInTheFolderDialogCreatesNothing)
{
    StartSetup(Medium("sample"));
    ASSERT_NE(nullptr, dialog_);
    driver::SetControlText(dialog_, IDC_FOLDER_FIELD, install_);
    driver::PressButton(dialog_, IDCANCEL);
    ExpectFailureEnd();
    EXPECT_FALSE(Exists(install_));
}

TEST_F(WholeInstall, CancelConfirmedDuringTheExtractionLeavesNoPartialFile)
{
    StartSetup(Medium("large"));
    ASSERT_NE(nullptr, dialog_);
    Accept(install_);
    HWND progress = nullptr;
    for (DWORD start = GetTickCount(); progress == nullptr && GetTickCount() - start < 20000; Sleep(5))
        for (HWND window : driver::TopLevelWindows(setup_.id, "#32770"))
            if (FindWindowExA(window, nullptr, METER_CLASS_NAME, nullptr) != nullptr)
                progress = window;
    ASSERT_NE(nullptr, progress);
    // Held still while Cancel is clicked, so that the click lands before the end.
    SuspendThread(setup_.thread);
    driver::PressButton(progress, IDCANCEL);
    ResumeThread(setup_.thread);
    driver::MessageBox confirm = ExpectBox(CatalogueText(1005), MB_ICONQUESTION, {IDYES, IDNO});
    Answer(confirm, IDYES);
    ExpectFailureEnd();
    EXPECT_FALSE(Exists(install_ + "\\MEDIA.PAK"));
}

// Installations onto the small full drives of prepare.sh: each ends with its message,
// owned by the window at work, then text 1006.
struct SmallDriveCase {
    const char *name;
    const char *folder;     // the install folder on the small drive
    const char *medium;
    unsigned textId;        // the failing step's message
    const char *namedFile;  // the file the message names; null: the entry being extracted
    bool ownedByDialog;     // dialog 100 owns the box (else the progress dialog)
};

const SmallDriveCase kSmallDrives[] = {
    // R: 64 KiB, filled by setup.cx's entries: the file being written is named and gone.
    {"FillsUpDuringTheExtraction", "R:\\Corvex", "sample", 1036, nullptr, false},
    // T: takes the product of "bigdocs" but not its README.TXT of 2 MiB.
    {"FillsUpDuringTheDocumentationCopy", "T:\\Corvex", "bigdocs", 1019, "T:\\Corvex\\README.TXT", false},
    // S: 4 KiB, which no stub library fits.
    {"TakesNoStubLibrary", "S:\\Corvex", "sample", 1054, "", true},
};

class SmallDrive : public WholeInstall, public testing::WithParamInterface<SmallDriveCase> {};

INSTANTIATE_TEST_SUITE_P(Drives, SmallDrive, testing::ValuesIn(kSmallDrives),
                         [](const testing::TestParamInfo<SmallDriveCase> &info) {
                             return std::string(info.param.name);
                         });

TEST_P(SmallDrive, EndsTheSetupWithTheFailingStepsMessage)
{
    const SmallDriveCase &c = GetParam();
    if (small_.rfind("mounted", 0) != 0)
        GTEST_SKIP() << small_;
    scenario::DeleteTree(c.folder);
    StartSetup(Medium(c.medium));
    ASSERT_NE(nullptr, dialog_);
    Accept(c.folder);
    driver::MessageBox box = driver::WaitForMessageBox(setup_.id);
    std::string named = c.namedFile != nullptr ? c.namedFile : "";
    if (c.namedFile == nullptr) {
        size_t from = box.text.find("von ") + 4;
        named = box.text.substr(from, box.text.find(".  ") - from);
        EXPECT_EQ(0u, named.find(std::string(c.folder) + "\\")) << named;
    }
    EXPECT_EQ(TextWith(c.textId, named), box.text);
    EXPECT_EQ(UINT(MB_ICONERROR), box.icon);
    EXPECT_EQ(std::vector<int>({IDOK}), box.buttons);
    if (c.ownedByDialog)
        ExpectOwnedByDialog(box);
    Answer(box, IDOK);
    ExpectFailureEnd();
    if (c.namedFile == nullptr)
        EXPECT_FALSE(Exists(named)) << "the file being written when the drive filled up stays";
    scenario::DeleteTree(c.folder);
}

}  // namespace
}  // namespace install
