// Dialog 100 of the real SETUP.EXE: its template as built, the field and OK button, the
// folder browser, the syntax of the folder text and every refusal that leaves the dialog
// open for another attempt.
#include "tests/install/install_support.h"

#include <commctrl.h>
#include <shlobj.h>

#include <map>

#include "base/catalogue.h"
#include "tests/support/dialog_script.h"
#include "tests/support/scenario.h"

namespace install {
namespace {

// A dialog template read from a built program (classic DLGTEMPLATE, as windres writes it).
struct Item {
    DWORD style;
    short x, y, cx, cy;
    int id;
    int classAtom;  // 0x80 button, 0x81 edit, 0x82 static
    std::string text;
};
struct Template {
    DWORD style = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    int pointSize = 0;
    std::string font;
    std::vector<Item> items;
};

std::string Narrow(const WORD *&p)
{
    std::string text;
    for (; *p != 0; p++)
        text += static_cast<char>(*p);  // the templates' texts are read back in Latin-1
    p++;
    return text;
}

std::string WideToAnsi(const WORD *&p)
{
    const WORD *start = p;
    while (*p != 0)
        p++;
    int length = int(p - start);
    p++;
    char text[1024] = "";
    WideCharToMultiByte(1252, 0, reinterpret_cast<const wchar_t *>(start), length, text, sizeof text - 1,
                        nullptr, nullptr);
    return text;
}

Template ReadTemplate(const std::string &program, int id)
{
    Template result;
    HMODULE module = LoadLibraryExA(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    HRSRC resource = module ? FindResourceA(module, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(5)) : nullptr;
    if (resource == nullptr) {
        ADD_FAILURE() << "no dialog " << id << " in " << program;
        return result;
    }
    const BYTE *bytes = static_cast<const BYTE *>(LockResource(LoadResource(module, resource)));
    const DLGTEMPLATE *dialog = reinterpret_cast<const DLGTEMPLATE *>(bytes);
    result.style = dialog->style;
    result.x = dialog->x, result.y = dialog->y, result.cx = dialog->cx, result.cy = dialog->cy;
    const WORD *p = reinterpret_cast<const WORD *>(dialog + 1);
    for (int i = 0; i < 2; i++) {  // menu and class: none, an ordinal or a name
        if (*p == 0xFFFF)
            p += 2;
        else
            Narrow(p);
    }
    WideToAnsi(p);  // the title
    if (result.style & DS_SETFONT) {
        result.pointSize = *p++;
        result.font = Narrow(p);
    }
    for (int i = 0; i < dialog->cdit; i++) {
        p = reinterpret_cast<const WORD *>((reinterpret_cast<UINT_PTR>(p) + 3) & ~UINT_PTR(3));
        const DLGITEMTEMPLATE *entry = reinterpret_cast<const DLGITEMTEMPLATE *>(p);
        Item item{entry->style, entry->x, entry->y, entry->cx, entry->cy, short(entry->id), 0, ""};
        p = reinterpret_cast<const WORD *>(entry + 1);
        if (*p == 0xFFFF) {
            item.classAtom = p[1];
            p += 2;
        } else {
            Narrow(p);
        }
        if (*p == 0xFFFF)
            p += 2;
        else
            item.text = WideToAnsi(p);
        p += 1 + *p / 2;  // creation data: its size in bytes, then the data
        result.items.push_back(item);
    }
    FreeLibrary(module);
    return result;
}

// The built dialog 100 is the one folder/dialog/install_folder.rc declares, control by
// control, and has the styles the folder dialog relies on: the statics are plain visible
// children without a group of their own (the wait writes into 106 and 107), the field
// converts to the OEM code page and scrolls, OK is the default button.
TEST(FolderDialogTemplate, IsTheDeclaredDialog)
{
    std::vector<dialog_script::Declared> declared =
        dialog_script::DeclaredDialog("folder/dialog/install_folder.rc", {"folder/dialog/install_folder_ids.h"});
    ASSERT_EQ(8u, declared.size()) << "the dialog and its seven controls";
    Template dialog = ReadTemplate(scenario::SetupExe(), declared[0].id);
    EXPECT_EQ(DWORD(DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT), dialog.style);
    EXPECT_EQ(declared[0].x, dialog.x);
    EXPECT_EQ(declared[0].y, dialog.y);
    EXPECT_EQ(declared[0].cx, dialog.cx);
    EXPECT_EQ(declared[0].cy, dialog.cy);
    EXPECT_EQ(8, dialog.pointSize);
    EXPECT_EQ("MS Shell Dlg", dialog.font);

    const DWORD child = WS_CHILD | WS_VISIBLE;
    const std::map<std::string, std::pair<int, DWORD>> styleOf = {
        {"LTEXT", {0x82, child | SS_LEFT}},
        {"EDITTEXT", {0x81, child | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_OEMCONVERT}},
        {"PUSHBUTTON", {0x80, child | WS_TABSTOP | BS_PUSHBUTTON}},
        {"DEFPUSHBUTTON", {0x80, child | WS_TABSTOP | BS_DEFPUSHBUTTON}},
    };
    ASSERT_EQ(declared.size() - 1, dialog.items.size());
    for (size_t i = 0; i < dialog.items.size(); i++) {
        const Item &item = dialog.items[i];
        const dialog_script::Declared &want = declared[i + 1];
        SCOPED_TRACE(want.kind + " " + std::to_string(want.id));
        EXPECT_EQ(want.id, item.id);
        EXPECT_EQ(want.text, item.text);
        EXPECT_EQ(want.x, item.x);
        EXPECT_EQ(want.y, item.y);
        EXPECT_EQ(want.cx, item.cx);
        EXPECT_EQ(want.cy, item.cy);
        ASSERT_TRUE(styleOf.count(want.kind));
        EXPECT_EQ(styleOf.at(want.kind).first, item.classAtom);
        EXPECT_EQ(styleOf.at(want.kind).second, item.style);
    }
}

TEST(FolderDialogTemplate, HtmlHelpDialogIconHasItsSize)
{
    Template dialog = ReadTemplate(scenario::SetupExe(), 400);
    auto icon = std::find_if(dialog.items.begin(), dialog.items.end(), [](const Item &i) { return i.id == 401; });
    ASSERT_NE(dialog.items.end(), icon);
    EXPECT_EQ(21, icon->cx);
    EXPECT_EQ(20, icon->cy);
}

std::string ProgramFilesFolder()
{
    char value[MAX_PATH] = "";
    DWORD size = sizeof value;
    RegGetValueA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir",
                 RRF_RT_REG_SZ, nullptr, value, &size);
    return value;
}

class FolderDialog : public Scenario {};

TEST_F(FolderDialog, ShowsTheProposedFolderCentredAndKeepsOkForAFilledField)
{
    StartSetup(Medium("sample"));
    ASSERT_NE(nullptr, dialog_);
    EXPECT_EQ("Corvex Setup", driver::Text(dialog_));
    EXPECT_EQ(ProgramFilesFolder() + "\\Corvex", driver::ControlText(dialog_, IDC_FOLDER_FIELD));
    RECT frame;
    GetWindowRect(dialog_, &frame);
    EXPECT_EQ((GetSystemMetrics(SM_CXSCREEN) + frame.left - frame.right) / 2, frame.left);
    EXPECT_EQ((GetSystemMetrics(SM_CYSCREEN) + frame.top - frame.bottom) / 2, frame.top);

    HWND field = GetDlgItem(dialog_, IDC_FOLDER_FIELD);
    HWND ok = GetDlgItem(dialog_, IDOK);
    EXPECT_TRUE(IsWindowEnabled(ok));
    driver::SetControlText(dialog_, IDC_FOLDER_FIELD, "");
    EXPECT_FALSE(IsWindowEnabled(ok));
    SendMessageA(field, WM_CHAR, 'x', 1);
    EXPECT_TRUE(IsWindowEnabled(ok));

    // Typed characters stop at 259.
    driver::SetControlText(dialog_, IDC_FOLDER_FIELD, "");
    for (int i = 0; i < 300; i++)
        SendMessageA(field, WM_CHAR, 'a' + i % 26, 1);
    EXPECT_EQ(259u, driver::ControlText(dialog_, IDC_FOLDER_FIELD).size());

    driver::PressButton(dialog_, IDCANCEL);
    ExpectFailureEnd();
}

// The system's folder browser of the setup, once it is there.
HWND WaitForBrowser(DWORD processId, HWND dialog)
{
    DWORD start = GetTickCount();
    do {
        for (HWND window : driver::TopLevelWindows(processId, "#32770"))
            if (window != dialog && GetDlgItem(window, 0x3741) != nullptr)
                return window;
        Sleep(20);
    } while (GetTickCount() - start < driver::kDefaultTimeout);
    ADD_FAILURE() << "the folder browser did not appear";
    return nullptr;
}

// Waits until the browser's tree holds its items: only then is it set up to take a
// selection (in a fresh prefix it takes a moment to fill).
void WaitForBrowserReady(HWND browser)
{
    HWND tree = GetDlgItem(browser, 0x3741);
    DWORD start = GetTickCount();
    while (SendMessageA(tree, TVM_GETCOUNT, 0, 0) == 0) {
        if (GetTickCount() - start > driver::kDefaultTimeout) {
            ADD_FAILURE() << "the browser's tree stays empty";
            return;
        }
        Sleep(20);
    }
}

// The text of the item selected in the browser's tree (of another process), or "" when
// none is: the item and its text buffer are read through that process's memory, where the
// tree's own message expects them.
std::string SelectedItemText(HANDLE process, HWND tree)
{
    LRESULT item = SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0);
    if (item == 0)
        return "";
    const SIZE_T textSize = MAX_PATH;
    char *remote = static_cast<char *>(
        VirtualAllocEx(process, nullptr, sizeof(TVITEMA) + textSize, MEM_COMMIT, PAGE_READWRITE));
    if (remote == nullptr)
        return "";
    TVITEMA query = {};
    query.mask = TVIF_TEXT;
    query.hItem = reinterpret_cast<HTREEITEM>(item);
    query.pszText = remote + sizeof(TVITEMA);
    query.cchTextMax = textSize;
    char text[MAX_PATH] = "";
    if (WriteProcessMemory(process, remote, &query, sizeof query, nullptr) &&
        SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(remote)))
        ReadProcessMemory(process, remote + sizeof(TVITEMA), text, sizeof text - 1, nullptr);
    VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    return text;
}

// Whether the tree's selected item shows `path`: its last component, or for a drive's
// root an item naming the drive ("Lokaler Datentr\xe4ger (C:)").
bool ShowsPath(const std::string &itemText, const std::string &path)
{
    if (path.size() == 3 && path[1] == ':')
        return itemText.find(path.substr(0, 2)) != std::string::npos;
    std::string last = path.substr(path.find_last_of('\\') + 1);
    return lstrcmpiA(itemText.c_str(), last.c_str()) == 0;
}

// Selects `path` in the browser of another process: the path is written into that
// process, as the browser's own message expects a pointer there. In a fresh prefix the
// shell's folders are not yet known to a first browser, which then ignores the selection:
// it is sent again until the tree's selected item is the folder asked for.
void SelectInBrowser(const driver::Program &program, HWND browser, const std::string &path)
{
    WaitForBrowserReady(browser);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE,
                                 FALSE, program.id);
    ASSERT_NE(nullptr, process);
    void *remote = VirtualAllocEx(process, nullptr, path.size() + 1, MEM_COMMIT, PAGE_READWRITE);
    ASSERT_NE(nullptr, remote);
    ASSERT_TRUE(WriteProcessMemory(process, remote, path.c_str(), path.size() + 1, nullptr));
    HWND tree = GetDlgItem(browser, 0x3741);
    DWORD start = GetTickCount();
    std::string shown;
    for (;;) {
        SendMessageA(browser, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(remote));
        shown = SelectedItemText(process, tree);
        if (ShowsPath(shown, path))
            break;
        if (GetTickCount() - start > driver::kDefaultTimeout) {
            ADD_FAILURE() << "the browser does not select " << path << " (it shows \"" << shown << "\")";
            break;
        }
        Sleep(20);
    }
    VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    CloseHandle(process);
}

TEST_F(FolderDialog, BrowsingAppendsCorvexUnlessTheFolderIsOne)
{
    // Folders of one name in other cases are one folder here: each has a parent of its
    // own. (A drive letter mapped while Wine runs is not in the browser's tree until Wine
    // starts again, so the folders lie on C:, whose root stands for any drive's.)
    const std::string p = base_;
    // The field takes 259 characters: a folder of 252 leaves room for "\\Corvex", one of
    // 253 does not and is shown as chosen.
    const std::string room = p + std::string(252 - p.size(), 'r');
    const std::string noRoom = p + std::string(253 - p.size(), 'n');
    const struct { std::string chosen; std::string field; } cases[] = {
        {room, room + "\\Corvex"},
        {noRoom, noRoom},
        {p + "Programme", p + "Programme\\Corvex"},
        {p + "a\\Corvex", p + "a\\Corvex"},
        {p + "b\\CORVEX", p + "b\\CORVEX"},
        {p + "c\\Corvex32", p + "c\\Corvex32"},
        {"C:\\", "C:\\Corvex"},
    };
    for (const char *parent : {"a", "b", "c"})
        CreateDirectoryA((p + parent).c_str(), nullptr);
    for (const auto &c : cases)
        CreateDirectoryA(c.chosen.c_str(), nullptr);
    StartSetup(Medium("sample"));
    ASSERT_NE(nullptr, dialog_);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.chosen);
        driver::PressButton(dialog_, IDC_FOLDER_BROWSE);
        HWND browser = WaitForBrowser(setup_.id, dialog_);
        ASSERT_NE(nullptr, browser);
        RECT frame;
        GetWindowRect(browser, &frame);
        EXPECT_EQ((GetSystemMetrics(SM_CXSCREEN) + frame.left - frame.right) / 2, frame.left);
        SelectInBrowser(setup_, browser, c.chosen);
        driver::PressButton(browser, IDOK);
        driver::WaitForWindowGone(browser);
        EXPECT_EQ(c.field, driver::ControlText(dialog_, IDC_FOLDER_FIELD));
    }
    // Cancelling the browser keeps the field.
    driver::SetControlText(dialog_, IDC_FOLDER_FIELD, "C:\\kept");
    driver::PressButton(dialog_, IDC_FOLDER_BROWSE);
    HWND browser = WaitForBrowser(setup_.id, dialog_);
    ASSERT_NE(nullptr, browser);
    driver::PressButton(browser, IDCANCEL);
    driver::WaitForWindowGone(browser);
    EXPECT_EQ("C:\\kept", driver::ControlText(dialog_, IDC_FOLDER_FIELD));
    driver::PressButton(dialog_, IDCANCEL);
    ExpectFailureEnd();
}

TEST_F(FolderDialog, TheFolderTextMustBeADriveOrUncPathOfAtMost246Characters)
{
    // Drive W: is a folder of the test tree holding corvex.exe in its root, in "sub" and
    // in folders of 243 and 244 characters: the 16-bit program's two questions show where
    // the syntax was passed, and the second one shows InstallDir.
    const std::string long243(243, 'b');
    const struct { std::string typed; std::string shown; } cases[] = {
        {"C", ""},
        {"Corvex", ""},
        {"\\Corvex", ""},
        {"1:\\Corvex", ""},
        {"\\\\", ""},
        {"W:\\" + long243 + "b", ""},    // 247 characters, a folder that is there
        {"W:\\" + long243 + "b\\", ""},  // 247 once its separator is cut
        {"W:\\" + long243 + "bc", ""},   // 248 characters
        {"W:", "W:\\"},
        {"W:\\", "W:"},
        {"W:\\sub\\", "W:\\sub"},
        {"W:/sub/", "W:/sub"},
        {"W:\\" + long243, "W:\\" + long243},  // 246 characters
        {"W:\\" + long243 + "\\", "W:\\" + long243},
    };
    StartSetup(Medium("sample"));
    ASSERT_NE(nullptr, dialog_);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        Accept(c.typed);
        if (c.shown.empty()) {
            driver::MessageBox box = ExpectBox(CatalogueText(1024), MB_ICONERROR, {IDOK});
            ExpectOwnedByDialog(box);
            Answer(box, IDOK);
        } else {
            Answer(ExpectBox(CatalogueText(1049), MB_ICONERROR, {IDYES, IDNO}), IDYES);
            driver::MessageBox box = driver::WaitForMessageBox(setup_.id);
            EXPECT_EQ(TextWith(1051, c.shown), box.text);
            // A box with a long path reaches past the screen, where its icon cannot be seen.
            if (c.shown.size() < 100)
                EXPECT_EQ(UINT(MB_ICONQUESTION), box.icon);
            EXPECT_EQ((std::vector<int>{IDYES, IDNO}), box.buttons);
            ExpectOwnedByDialog(box);
            Answer(box, IDNO);
        }
        ExpectDialogOpen();
    }
    // A UNC path passes the syntax; no such server: the folder cannot be made.
    Accept("\\\\cxserver\\share\\Corvex");
    Answer(ExpectBox(TextWith(1004, "\\\\cxserver\\share\\Corvex"), MB_ICONINFORMATION, {IDOK}), IDOK);
    ExpectDialogOpen();
    EXPECT_TRUE(Exists("W:\\corvex.exe"));
    driver::PressButton(dialog_, IDCANCEL);
    ExpectFailureEnd();
}

class Refusals : public Scenario {};

TEST_F(Refusals, TheSetupsOwnFolderInAnySpelling)
{
    std::string medium = CopyMedium("sample", base_ + "medium");
    std::string readme = scenario::ReadFile(medium + "README.TXT");
    ASSERT_FALSE(readme.empty());
    StartSetup(medium);
    ASSERT_NE(nullptr, dialog_);
    std::string upper = medium;
    CharUpperA(&upper[0]);
    std::string slashes = medium;
    for (char &c : slashes)
        if (c == '\\')
            c = '/';
    const std::string spellings[] = {upper, slashes, medium + ".", medium + "..\\medium\\"};
    for (const std::string &spelling : spellings) {
        SCOPED_TRACE(spelling);
        Accept(spelling);
        driver::MessageBox box = ExpectBox(CatalogueText(1016), MB_ICONERROR, {IDOK});
        ExpectOwnedByDialog(box);
        Answer(box, IDOK);
        ExpectDialogOpen();
    }
    EXPECT_EQ(readme, scenario::ReadFile(medium + "README.TXT"));
    driver::PressButton(dialog_, IDCANCEL);
    ExpectFailureEnd();
}

TEST_F(Refusals, AHelpFileInUseAfterAQuarterSecondWithTheDialogStillAnswering)
{
    CreateDirectoryA(install_.c_str(), nullptr);
    HoldFile(install_ + "\\corvex.hlp");
    StartSetup(Medium("sample"));
    ASSERT_NE(nullptr, dialog_);
    driver::SetControlText(dialog_, IDC_FOLDER_FIELD, install_);
    DWORD pressed = GetTickCount();
    driver::PressButton(dialog_, IDOK);
    // A second OK and Cancel during the wait are ignored.
    driver::PressButton(dialog_, IDOK);
    driver::PressButton(dialog_, IDCANCEL);
    DWORD_PTR result = 0;
    EXPECT_NE(0, SendMessageTimeoutA(dialog_, WM_NULL, 0, 0, SMTO_NORMAL, 200, &result))
        << "the dialog did not answer during the wait";
    driver::MessageBox box = ExpectBox(CatalogueText(1050), MB_ICONERROR, {IDOK});
    EXPECT_GE(GetTickCount() - pressed, 250u);
    ExpectOwnedByDialog(box);
    Answer(box, IDOK);
    Sleep(500);
    for (HWND window : driver::TopLevelWindows(setup_.id, "#32770"))
        EXPECT_EQ(dialog_, window) << "another window: " << driver::Text(window);
    ExpectDialogOpen();
    driver::PressButton(dialog_, IDCANCEL);
    ExpectFailureEnd();
}

TEST_F(Refusals, TheOldProgramStaysUnlessBothQuestionsAreAnsweredYes)
{
    CreateDirectoryA(install_.c_str(), nullptr);
    std::string old = install_ + "\\corvex.exe";
    CopyFileA(scenario::StandIn("zedozi").c_str(), old.c_str(), FALSE);
    CopyFileA(scenario::StandIn("zedozi").c_str(), (install_ + "\\corvex.ini").c_str(), FALSE);
    StartSetup(Medium("sample"));
    ASSERT_NE(nullptr, dialog_);

    Accept(install_);
    Answer(ExpectBox(CatalogueText(1049), MB_ICONERROR, {IDYES, IDNO}), IDNO);
    Sleep(300);
    EXPECT_EQ(1u, driver::TopLevelWindows(setup_.id, "#32770").size()) << "a box after No";
    EXPECT_TRUE(Exists(old));
    ExpectDialogOpen();

    Accept(install_);
    Answer(ExpectBox(CatalogueText(1049), MB_ICONERROR, {IDYES, IDNO}), IDYES);
    Answer(ExpectBox(TextWith(1051, install_), MB_ICONQUESTION, {IDYES, IDNO}), IDNO);
    EXPECT_TRUE(Exists(old));
    ExpectDialogOpen();

    Accept(install_);
    Answer(ExpectBox(CatalogueText(1049), MB_ICONERROR, {IDYES, IDNO}), IDYES);
    Answer(ExpectBox(TextWith(1051, install_), MB_ICONQUESTION, {IDYES, IDNO}), IDYES);
    ExpectHandOff();
    EXPECT_FALSE(Exists(old));
    EXPECT_TRUE(Exists(install_ + "\\corvex.ini"));
    EXPECT_TRUE(Exists(install_ + "\\CORVEX32.EXE"));
}

TEST_F(Refusals, TheMediumMustBeWhole)
{
    std::string medium = CopyMedium("sample", base_ + "medium");
    StartSetup(medium);
    ASSERT_NE(nullptr, dialog_);

    std::string order = medium + "ORDER.TXT";
    MoveFileA(order.c_str(), (order + ".away").c_str());
    Accept(install_);
    Answer(ExpectBox(TextWith(1013, "ORDER.TXT"), MB_ICONERROR, {IDOK}), IDOK);
    ExpectDialogOpen();
    MoveFileA((order + ".away").c_str(), order.c_str());

    HANDLE file = CreateFileA((medium + "VENDOR.TXT").c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    FILETIME stamp = WriteTime(medium + "VENDOR.TXT");
    FILETIME later = stamp;
    later.dwLowDateTime += 10000000;  // a second
    SetFileTime(file, nullptr, nullptr, &later);
    CloseHandle(file);
    Accept(install_);
    Answer(ExpectBox(TextWith(1023, "VENDOR.TXT"), MB_ICONERROR, {IDOK}), IDOK);
    ExpectDialogOpen();
    file = CreateFileA((medium + "VENDOR.TXT").c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    SetFileTime(file, nullptr, nullptr, &stamp);
    CloseHandle(file);

    std::string archive = medium + "setup.cx";
    MoveFileA(archive.c_str(), (archive + ".away").c_str());
    Accept(install_);
    driver::MessageBox box = ExpectBox("setup.cx is missing", 0, {IDOK});
    EXPECT_NE("Corvex Setup", box.caption);
    EXPECT_EQ(nullptr, GetWindow(box.window, GW_OWNER));
    Answer(box, IDOK);
    ExpectDialogOpen();
    EXPECT_FALSE(Exists(install_)) << "the folder was made before the medium was checked";

    // Every check passes now.
    MoveFileA((archive + ".away").c_str(), archive.c_str());
    Accept(install_);
    ExpectHandOff();
}

TEST_F(Refusals, AFolderRelativeToTheCurrentFolderOfADrive)
{
    // The setup runs in its medium's folder on C:, so "C:rel" would name medium\rel: a
    // folder made there would hold every installed file one level deeper again.
    std::string medium = CopyMedium("sample", base_ + "medium");
    StartSetup(medium);
    ASSERT_NE(nullptr, dialog_);
    const struct { const char *typed; std::string wouldMake; } cases[] = {
        {"C:rel", medium + "rel"},
        {"C:rel\\sub\\", medium + "rel"},
        {"C:..\\up", base_ + "up"},
        {"C:.", ""},  // the medium's own folder
        {"W:sub", ""},  // W:\sub, whose corvex.exe would be asked about
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        Accept(c.typed);
        driver::MessageBox box = ExpectBox(CatalogueText(1024), MB_ICONERROR, {IDOK});
        ExpectOwnedByDialog(box);
        Answer(box, IDOK);
        ExpectDialogOpen();
        if (!c.wouldMake.empty())
            EXPECT_FALSE(Exists(c.wouldMake));
    }
    driver::PressButton(dialog_, IDCANCEL);
    ExpectFailureEnd();
}

TEST_F(Refusals, AFolderThatCannotBeMade)
{
    std::string file = base_ + "file.txt";
    CloseHandle(CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    StartSetup(Medium("sample"));
    ASSERT_NE(nullptr, dialog_);
    Accept(file + "\\sub");
    driver::MessageBox box = ExpectBox(TextWith(1004, file + "\\sub"), MB_ICONINFORMATION, {IDOK});
    ExpectOwnedByDialog(box);
    Answer(box, IDOK);
    ExpectDialogOpen();
    driver::PressButton(dialog_, IDCANCEL);
    ExpectFailureEnd();
}

}  // namespace
}  // namespace install
