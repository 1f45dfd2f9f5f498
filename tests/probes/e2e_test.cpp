// The machine checks of the real SETUP.EXE under Wine, driven from outside: every refusal
// with its exact text or dialog and exit code 0, and the quiet run through all checks up
// to the point where the folder dialog would open. Holds the product-state lock: the
// scenarios set Wine's per-program settings of SETUP.EXE, the registry and the profiles.
#include <gtest/gtest.h>

#include <aclapi.h>

#include <string>
#include <vector>

#include "base/catalogue.h"
#include "tests/support/driver.h"
#include "tests/support/scenario.h"

namespace {

// Runs the setup as a separate process and judges it by its windows, its exit code and what it
// leaves in the registry and profiles. A test first prepares the state, then calls StartSetup, and
// then expects either the folder dialog, which means that the checks passed, or an error box or
// the HTML Help dialog. The Probes fixture holds the running programs and resets the shared state
// before and after a test. HttpHandler and ReadOnlyClasses change settings outside that state and
// put them back in their destructors, so their scope decides how long a change lasts.
constexpr const char kAppDefaults[] = "Software\\Wine\\AppDefaults\\SETUP.EXE";
constexpr const char kProbeKey[] = "CLSID\\{00000000-0000-0000-0000-000000000000}";

// Creates the key with any missing parents, or opens the one that is there; a null name writes the
// key's default value. A failed ASSERT leaves this helper but not the calling test, which runs on
// with the failure recorded.
void SetString(HKEY root, const std::string &key, const char *name, const std::string &value)
{
    HKEY handle;
    ASSERT_EQ(RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle, nullptr),
              ERROR_SUCCESS) << key;
    // The size of a REG_SZ value counts its terminator, hence the + 1.
    RegSetValueExA(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
    RegCloseKey(handle);
}

// A missing entry and an empty one both read as "", so comparing with "" covers either form of
// removal.
std::string AddOnEntry()
{
    char value[300] = "";
    GetPrivateProfileStringA("AddOns", "Corvex", "", value, sizeof value, "winfile.ini");
    return value;
}

// An assembled chain as LoadMessage makes it: each "!" entry without its "!".
std::string Chain(unsigned id)
{
    std::string text;
    for (;; id++) {
        const char *entry = CatalogueText(id);
        // A chain that runs past the catalogue ends with a marker, so the comparison fails with
        // readable text instead of reading through a null pointer.
        if (entry == nullptr)
            return text + "(missing entry)";
        // The first entry without "!" is the last of the chain: "!ab" followed by "cd" gives
        // "abcd".
        if (entry[0] != '!')
            return text + entry;
        text += entry + 1;
    }
}

class Probes : public testing::Test {
protected:
    void SetUp() override
    {
        // Done before the test as well as after it, because a run that was killed never reached
        // its TearDown.
        scenario::ResetProductState();
        folder_ = scenario::FreshFolder(std::string("probes-") +
                                        testing::UnitTest::GetInstance()->current_test_info()->name());
    }

    void TearDown() override
    {
        // The programs are stopped before the reset, so that none of them is still using or
        // changing the state while it is cleared. A test may have stopped setup_ already, so Stop
        // is also called on a program that has ended.
        driver::Stop(setup_);
        for (auto &program : standIns_)
            driver::Stop(program);
        scenario::ResetProductState();
    }

    // Starts SETUP.EXE (the build's, or a copy in the scenario's folder) in that folder.
    void StartSetup(bool copy = false)
    {
        std::string program = scenario::SetupExe();
        if (copy) {
            // Tests that supply their own hhctrl.ocx need the copy, because Windows looks for a
            // library in the program's own folder first. FALSE lets a later start in the same test
            // overwrite the copy.
            ASSERT_TRUE(CopyFileA(program.c_str(), (folder_ + "SETUP.EXE").c_str(), FALSE));
            program = folder_ + "SETUP.EXE";
        }
        // Taken before the process is created, so times measured from here include its start-up.
        started_ = GetTickCount();
        // Replaces the previous program in setup_, so tests that start several setups in a loop
        // stop the old one first. The quotes keep a path with blanks in one piece.
        setup_ = driver::Start("\"" + program + "\"", folder_.c_str());
        ASSERT_NE(setup_.process, nullptr);
    }

    // The setup runs through every check without showing anything, then opens the
    // folder dialog; cancelled, it ends with 0.
    void ExpectChecksPassed() { scenario::ExpectFolderDialogAndCancel(setup_); }

    // A message box of the setup with its caption, text, error icon and one OK button;
    // OK ends the setup with 0.
    void ExpectErrorBoxAndEnd(const std::string &text)
    {
        // Searched by process id, so a box of another program is not mistaken for the setup's.
        driver::MessageBox box = driver::WaitForMessageBox(setup_.id);
        ASSERT_NE(box.window, nullptr);
        EXPECT_EQ(box.caption, "Corvex Setup");
        EXPECT_EQ(box.text, text);
        EXPECT_EQ(box.icon, UINT(MB_ICONERROR));
        // The whole list is compared, so a second button would fail the test just like a missing
        // OK.
        EXPECT_EQ(box.buttons, std::vector<int>{IDOK});
        driver::PressButton(box.window, IDOK);
        // A refusal ends with 0 too; the box, not the exit code, tells it from a run that passed.
        EXPECT_EQ(driver::WaitForExit(setup_), 0u);
    }

    // "#32770" is the system's class for dialogs, message boxes included, so the caption is given
    // as well.
    HWND WaitForHtmlHelpDialog()
    {
        return driver::WaitForWindow(setup_.id, "#32770", "Corvex");
    }

    // Puts a stand-in HTML Help control of `version` ("none": without a version resource;
    // "missing": no control at all) where the setup's copy finds it.
    void UseHtmlHelpControl(const std::string &version)
    {
        // The key is below the settings for SETUP.EXE, so other programs in the Wine prefix keep
        // their own control.
        std::string overrides = std::string(kAppDefaults) + "\\DllOverrides";
        if (version == "missing") {
            // Nothing is copied in this case; the override alone keeps the setup from getting
            // Wine's built-in control.
            SetString(HKEY_CURRENT_USER, overrides, "hhctrl.ocx", "");
            return;
        }
        std::string source = scenario::BuildFolder() + "tests\\fakes\\hhctrl\\" + version + "\\hhctrl.ocx";
        ASSERT_TRUE(CopyFileA(source.c_str(), (folder_ + "hhctrl.ocx").c_str(), FALSE)) << source;
        // "native" makes Wine load the copied file instead of its built-in library of the same
        // name.
        SetString(HKEY_CURRENT_USER, overrides, "hhctrl.ocx", "native");
    }

    driver::Program &StartStandIn(const std::string &name, const std::string &arguments)
    {
        standIns_.push_back(driver::Start("\"" + scenario::StandIn(name) + "\" " + arguments));
        return standIns_.back();
    }

    std::string folder_;
    // The setup started last.
    driver::Program setup_;
    // Kept until TearDown, even those that a test has already closed.
    std::vector<driver::Program> standIns_;
    // GetTickCount value of the last start, for tests that check how long the setup waited.
    DWORD started_ = 0;
};

TEST_F(Probes, PassesEveryCheckQuietly)
{
    StartSetup();
    ExpectChecksPassed();
    // The administrator probe left nothing behind.
    EXPECT_FALSE(scenario::KeyExists(HKEY_CLASSES_ROOT, kProbeKey));
}

TEST_F(Probes, AnExistingProbeKeyIsLeftAlone)
{
    // The key exists before the setup runs and holds a value of its own, so deleting or emptying
    // it would show.
    SetString(HKEY_CLASSES_ROOT, kProbeKey, "kept", "1");
    StartSetup();
    ExpectChecksPassed();
    EXPECT_TRUE(scenario::KeyExists(HKEY_CLASSES_ROOT, kProbeKey));
    EXPECT_TRUE(scenario::ValueExists(HKEY_CLASSES_ROOT, kProbeKey, "kept"));
    EXPECT_FALSE(scenario::ValueExists(HKEY_CLASSES_ROOT, kProbeKey, "R4TN8QH2LD6PV"));
}

TEST_F(Probes, WindowsVersions)
{
    struct Case {
        const char *version;
        bool accepted;
    } const cases[] = {
        {"win95", true}, {"win98", true}, {"nt40", true}, {"win7", true},
        {"nt351", false}, {"win31", false},  // Windows NT 3.51; Win32s
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version);
        // Wine reads this setting when a program starts, so it has to be written before
        // StartSetup.
        SetString(HKEY_CURRENT_USER, kAppDefaults, "Version", c.version);
        StartSetup();
        if (c.accepted)
            ExpectChecksPassed();
        else
            ExpectErrorBoxAndEnd(CatalogueText(1052));
        // The next round overwrites setup_, so this process has to be finished with here.
        driver::Stop(setup_);
    }
}

TEST_F(Probes, HtmlHelpControlsOfKnownVersions)
{
    // The first and third rows lie on either side of the limit: 4.72.7325.0 is accepted,
    // 4.72.7324.9999 is not. A control without a version resource is refused like a missing one.
    struct Case {
        const char *version;
        bool accepted;
    } const cases[] = {
        {"4.72.7325.0", true}, {"5.2.3644.0", true},
        {"4.72.7324.9999", false}, {"4.71.1712.0", false}, {"none", false}, {"missing", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version);
        scenario::ResetProductState();
        // Without this the "missing" row would still have the control that the row before it
        // copied.
        DeleteFileA((folder_ + "hhctrl.ocx").c_str());
        UseHtmlHelpControl(c.version);
        StartSetup(true);
        if (c.accepted) {
            ExpectChecksPassed();
        } else {
            // This refusal shows a dialog of the setup's own instead of a message box, so
            // ExpectErrorBoxAndEnd does not fit.
            HWND dialog = WaitForHtmlHelpDialog();
            ASSERT_NE(dialog, nullptr);
            driver::PressButton(dialog, IDOK);
            EXPECT_EQ(driver::WaitForExit(setup_), 0u);
        }
        driver::Stop(setup_);
    }
}

// Walks the direct children in Z order, which for a dialog starts out as the order of its
// template, so the result can be compared by index. The icon in control 401 is a "Static" too and
// is left out by its id.
std::vector<std::string> StaticTexts(HWND dialog)
{
    std::vector<std::string> texts;
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
        if (lstrcmpiA(driver::ClassName(child).c_str(), "Static") == 0 && GetDlgCtrlID(child) != 401)
            texts.push_back(driver::Text(child));
    return texts;
}

TEST_F(Probes, HtmlHelpDialogShowsItsTexts)
{
    UseHtmlHelpControl("4.71.1712.0");
    StartSetup(true);
    HWND dialog = WaitForHtmlHelpDialog();
    ASSERT_NE(dialog, nullptr);
    // Taken before the checks, so the picture exists even when one of them ends the test.
    driver::Screenshot("html-help-dialog");

    std::vector<std::string> texts = StaticTexts(dialog);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "Corvex konnte keine neuere Version des Windows HTML-Onlinehilfemoduls finden, die f\xfcr "
                        "die Darstellung der Corvex-Hilfe erforderlich ist. F\xfcr die Arbeit mit Corvex m\xfcssen "
                        "Sie das Onlinehilfemodul installieren oder aktualisieren.");
    // The literal is broken after \xe4 because a hex escape takes in all hex digits that follow,
    // and the "c" of "che" is one.
    EXPECT_EQ(texts[1], std::string("Informationen zum Aktualisieren Ihres Onlinehilfemoduls finden Sie auf unserer "
                                    "Webseite unter ") + HELP_UPDATE_PAGE_SHOWN +
                            ". Klicken Sie auf die Schaltfl\xe4" "che \"Web\", um diese Seite jetzt aufzurufen.");
    EXPECT_EQ(driver::ControlText(dialog, IDOK), "OK");
    // The text is read as stored, with the "&" that marks the access key.
    EXPECT_EQ(driver::ControlText(dialog, 402), "&Web");

    // An icon in control 401, and on the screen it is the system's red error icon.
    HWND icon = GetDlgItem(dialog, 401);
    ASSERT_NE(icon, nullptr);
    EXPECT_NE(SendMessageA(icon, STM_GETICON, 0, 0), 0);
    UINT shown = 0;
    // The dialog may exist before it is painted, so the screen is read up to 50 times, 20 ms
    // apart, for about a second in all; 0 means that no known icon was seen yet.
    for (int attempt = 0; attempt < 50 && shown == 0; attempt++, Sleep(20))
        shown = driver::ShownIcon(icon);
    EXPECT_EQ(shown, UINT(MB_ICONERROR)) << "no error icon on the screen";

    // Centred on the screen.
    RECT frame;
    GetWindowRect(dialog, &frame);
    // Integer division drops an odd pixel: on a screen 1024 wide, a frame of 401 has to start at
    // 623 / 2 = 311.
    EXPECT_EQ(frame.left, (GetSystemMetrics(SM_CXSCREEN) - (frame.right - frame.left)) / 2);
    EXPECT_EQ(frame.top, (GetSystemMetrics(SM_CYSCREEN) - (frame.bottom - frame.top)) / 2);

    driver::PressButton(dialog, IDOK);
    EXPECT_EQ(driver::WaitForExit(setup_), 0u);
}

TEST_F(Probes, HtmlHelpDialogEndsEveryWay)
{
    struct Case {
        const char *what;
        UINT message;
        WPARAM wParam;
    } const cases[] = {
        {"OK", WM_COMMAND, IDOK},
        {"Enter", WM_KEYDOWN, VK_RETURN},
        {"Esc", WM_KEYDOWN, VK_ESCAPE},
        {"close box", WM_SYSCOMMAND, SC_CLOSE},
    };
    // Once is enough, since the override stays in the registry for all the starts below.
    UseHtmlHelpControl("missing");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        StartSetup(true);
        HWND dialog = WaitForHtmlHelpDialog();
        ASSERT_NE(dialog, nullptr);
        HWND target = dialog;
        if (c.message == WM_KEYDOWN) {
            // Keys go to the window with the focus, as the keyboard would send them.
            GUITHREADINFO thread = {};
            // GetGUIThreadInfo fails unless cbSize is set.
            thread.cbSize = sizeof thread;
            // If no window has the focus, the key goes to the dialog itself.
            if (GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &thread) && thread.hwndFocus != nullptr)
                target = thread.hwndFocus;
        }
        // Posted rather than sent, because Enter and Esc are turned into button commands by the
        // dialog's message loop, which a sent message would bypass.
        PostMessageA(target, c.message, c.wParam, 0);
        EXPECT_EQ(driver::WaitForExit(setup_), 0u);
        driver::Stop(setup_);
    }
}

// The http open command of the Wine prefix, replaced for one test by the browser stand-in.
class HttpHandler {
public:
    explicit HttpHandler(const std::string &command)
    {
        char value[1024] = "";
        LONG size = sizeof value;
        had_ = RegQueryValueA(HKEY_CLASSES_ROOT, kKey, value, &size) == ERROR_SUCCESS;
        saved_ = value;
        SetString(HKEY_CLASSES_ROOT, kKey, nullptr, command);
    }
    ~HttpHandler()
    {
        if (had_)
            SetString(HKEY_CLASSES_ROOT, kKey, nullptr, saved_);
    }

private:
    static constexpr const char *kKey = "http\\shell\\open\\command";
    bool had_ = false;
    std::string saved_;
};

TEST_F(Probes, WebButtonOpensThePageAndKeepsTheDialog)
{
    std::string record = folder_ + "address.txt";
    HttpHandler handler("\"" + scenario::StandIn("browser") + "\" /record \"" + record + "\" %1");
    UseHtmlHelpControl("missing");
    StartSetup(true);
    HWND dialog = WaitForHtmlHelpDialog();
    ASSERT_NE(dialog, nullptr);
    driver::PressButton(dialog, 402);
    // The browser is a process of its own and writes the file some time after the button press.
    ASSERT_TRUE(scenario::WaitForFile(record));
    EXPECT_EQ(scenario::ReadFile(record), HELP_UPDATE_PAGE);
    EXPECT_TRUE(IsWindowVisible(dialog));
    // A wait of 0 ms only asks for the state: WAIT_TIMEOUT means that the setup is still running.
    EXPECT_EQ(WaitForSingleObject(setup_.process, 0), WAIT_TIMEOUT);
    driver::PressButton(dialog, IDOK);
    EXPECT_EQ(driver::WaitForExit(setup_), 0u);
}

// HKEY_CLASSES_ROOT "CLSID" made read-only for everyone for one test, its security
// restored afterwards.
class ReadOnlyClasses {
public:
    ReadOnlyClasses()
    {
        // Reading the old access list needs READ_CONTROL, and replacing it needs WRITE_DAC. On
        // failure applied_ stays false, which the test asks for through Applied().
        if (RegOpenKeyExA(HKEY_CLASSES_ROOT, "CLSID", 0, READ_CONTROL | WRITE_DAC, &key_) != ERROR_SUCCESS)
            return;
        GetSecurityInfo(key_, SE_REGISTRY_KEY, DACL_SECURITY_INFORMATION, nullptr, nullptr, &savedAcl_,
                        nullptr, &saved_);
        EXPLICIT_ACCESS_A access = {};
        // Leaves out the rights to set values and create subkeys, but keeps those to read and
        // change the security, so the old list can be put back.
        access.grfAccessPermissions = KEY_READ | READ_CONTROL | WRITE_DAC;
        access.grfAccessMode = SET_ACCESS;
        access.Trustee.TrusteeForm = TRUSTEE_IS_NAME;
        access.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
        access.Trustee.ptstrName = const_cast<char *>("EVERYONE");
        PACL acl = nullptr;
        if (SetEntriesInAclA(1, &access, nullptr, &acl) == ERROR_SUCCESS) {
            // PROTECTED cuts off entries inherited from the parent key, which could otherwise
            // still grant writing.
            applied_ = SetSecurityInfo(key_, SE_REGISTRY_KEY,
                                       DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                       nullptr, nullptr, acl, nullptr) == ERROR_SUCCESS;
            LocalFree(acl);
        }
    }
    ~ReadOnlyClasses()
    {
        // Has to come before the LocalFree below, because savedAcl_ points into the block that
        // saved_ owns.
        if (applied_)
            SetSecurityInfo(key_, SE_REGISTRY_KEY, DACL_SECURITY_INFORMATION, nullptr, nullptr, savedAcl_, nullptr);
        if (saved_ != nullptr)
            LocalFree(saved_);
        if (key_ != nullptr)
            RegCloseKey(key_);
    }
    bool Applied() const { return applied_; }

private:
    HKEY key_ = nullptr;
    // Not freed on its own: it lies inside saved_.
    PACL savedAcl_ = nullptr;
    PSECURITY_DESCRIPTOR saved_ = nullptr;
    bool applied_ = false;
};

TEST_F(Probes, UserWhoMayNotWriteTheClassesIsRefused)
{
    {
        // The inner block ends the guard's life before the check below that writing is possible
        // again.
        ReadOnlyClasses readOnly;
        ASSERT_TRUE(readOnly.Applied());
        HKEY key;
        // Tries the restriction from the test's own process first; if the user could still write,
        // a missing refusal would say nothing about the setup.
        ASSERT_NE(RegOpenKeyExA(HKEY_CLASSES_ROOT, "CLSID", 0, KEY_SET_VALUE, &key), ERROR_SUCCESS)
            << "CLSID could still be written";
        StartSetup();
        ExpectErrorBoxAndEnd(CatalogueText(1057));
    }
    HKEY key;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "CLSID", 0, KEY_SET_VALUE | KEY_CREATE_SUB_KEY, &key), ERROR_SUCCESS)
        << "the security of CLSID was not restored";
    RegCloseKey(key);
}

TEST_F(Probes, FileManagerAddOnWithoutFileManager)
{
    // The file itself is never made and no File Manager runs, so the entry is all that the setup
    // finds.
    std::string addOn = folder_ + "cxfm32.dll";
    WritePrivateProfileStringA("AddOns", "Corvex", addOn.c_str(), "winfile.ini");
    StartSetup();
    ExpectChecksPassed();
    EXPECT_EQ(AddOnEntry(), addOn) << "the entry stays for the next start of the File Manager";
}

TEST_F(Probes, FileManagerLetsTheAddOnGo)
{
    std::string addOn = folder_ + "cxfm32.dll", record = folder_ + "reloaded.txt";
    WritePrivateProfileStringA("AddOns", "Corvex", addOn.c_str(), "winfile.ini");
    driver::Program &fileManager = StartStandIn("filemanager", "/addon \"" + addOn + "\" /record \"" + record + "\"");
    // The setup must not start before the window exists, or it could miss the running File
    // Manager.
    ASSERT_NE(driver::WaitForWindow(fileManager.id, "WFS_Frame", nullptr), nullptr);
    StartSetup();
    ExpectChecksPassed();
    EXPECT_EQ(AddOnEntry(), "");
    EXPECT_EQ(scenario::ReadFile(record), "reloaded");
}

TEST_F(Probes, AddOnThatNeverComesFree)
{
    struct Case {
        const char *what;
        std::string arguments;
    } const cases[] = {
        {"held for ever", "/never /addon \"" + folder_ + "cxfm32.dll\""},
        {"no such file", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string addOn = folder_ + "cxfm32.dll";
        WritePrivateProfileStringA("AddOns", "Corvex", addOn.c_str(), "winfile.ini");
        driver::Program &fileManager = StartStandIn("filemanager", c.arguments);
        HWND window = driver::WaitForWindow(fileManager.id, "WFS_Frame", nullptr);
        ASSERT_NE(window, nullptr);
        StartSetup();
        driver::MessageBox box = driver::WaitForMessageBox(setup_.id);
        // The setup waited the full two seconds for the file before it gave up.
        EXPECT_GE(GetTickCount() - started_, 2000u);
        // Checked together with the time before the box is asserted, so both are reported even if
        // no box came up.
        EXPECT_EQ(AddOnEntry(), "") << "the entry is removed before the wait";
        ASSERT_NE(box.window, nullptr);
        EXPECT_EQ(box.caption, "Corvex Setup");
        EXPECT_EQ(box.text, Chain(1044));
        EXPECT_EQ(box.icon, UINT(MB_ICONERROR));
        EXPECT_EQ(box.buttons, std::vector<int>{IDOK});
        driver::PressButton(box.window, IDOK);
        EXPECT_EQ(driver::WaitForExit(setup_), 0u);
        driver::Stop(setup_);
        PostMessageA(window, WM_CLOSE, 0, 0);
        driver::WaitForExit(fileManager);
        DeleteFileA(addOn.c_str());
    }
}

}  // namespace
