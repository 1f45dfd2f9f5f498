// Dialog 300 in this process: its layout from the resources, its answers to the engine's
// two messages, and the cancel confirmation answered from outside the dialog's thread.
// The process-wide ProgressDialog stays unset: the dialog answers as the window it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "tests/support/boxes.h"
#include "tests/support/dialog_script.h"
#include "base/catalogue.h"
#include "transfer/manifest.h"
#include "transfer/progress.h"
#include "base/values.h"

namespace {

class ProgressDialogTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        SetupInstance = GetModuleHandleA(nullptr);
        LoadStringA(SetupInstance, 1021, SetupCaption, sizeof SetupCaption);
        RegisterMeterClass(SetupInstance);
    }

    void SetUp() override
    {
        CancelFlag = 0;
        ExtractSteps = 0;
        CopiedBytes = 0;
        ProgressDialog = nullptr;
        dialog_ = CreateDialogA(SetupInstance, MAKEINTRESOURCEA(IDD_PROGRESS), nullptr,
                                ProgressDialogProc);
        ASSERT_NE(nullptr, dialog_);
    }

    void TearDown() override
    {
        EXPECT_EQ(nullptr, ProgressDialog);
        DestroyWindow(dialog_);
        CancelFlag = 0;
        CopiedBytes = 0;
    }

    HWND Cancel() const { return GetDlgItem(dialog_, IDCANCEL); }

    // A click on Cancel as the button sends it; the box it asks is answered by `answer`.
    SeenBox ClickCancel(int answer, WPARAM wParam = MAKEWPARAM(IDCANCEL, BN_CLICKED))
    {
        BoxRecorder boxes({answer});
        SendMessageA(dialog_, WM_COMMAND, wParam, reinterpret_cast<LPARAM>(Cancel()));
        std::vector<SeenBox> seen = boxes.Finish();
        EXPECT_LE(seen.size(), 1u);
        return seen.empty() ? SeenBox() : seen[0];
    }

    static void ExpectConfirmation(const driver::MessageBox &box)
    {
        ASSERT_NE(nullptr, box.window) << "no confirmation was asked";
        EXPECT_EQ("Corvex Setup", box.caption);
        EXPECT_EQ(CatalogueText(1005), box.text);
        EXPECT_EQ(UINT(MB_ICONQUESTION), box.icon);
        EXPECT_EQ((std::vector<int>{IDYES, IDNO}), box.buttons);
    }

    HWND dialog_ = nullptr;
};

TEST_F(ProgressDialogTest, IsBuiltAsItsTemplateSays)
{
    EXPECT_FALSE(IsWindowVisible(dialog_));  // shown by the work phase
    char caption[64];
    GetWindowTextA(dialog_, caption, sizeof caption);
    EXPECT_STREQ("Corvex Setup", caption);

    LONG style = GetWindowLongA(dialog_, GWL_STYLE);
    EXPECT_EQ(LONG(WS_POPUP | WS_CAPTION | WS_SYSMENU), style & (WS_POPUP | WS_CAPTION | WS_SYSMENU));
    EXPECT_TRUE(GetWindowLongA(dialog_, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME);

    // Centred on the primary screen.
    RECT frame;
    GetWindowRect(dialog_, &frame);
    EXPECT_NEAR(GetSystemMetrics(SM_CXSCREEN) / 2, (frame.left + frame.right) / 2, 1);
    EXPECT_NEAR(GetSystemMetrics(SM_CYSCREEN) / 2, (frame.top + frame.bottom) / 2, 1);
    // The dialog and its controls where transfer/progress.rc puts them, each place and size
    // converted one by one, as the dialog manager does, and in the script's order.
    std::vector<dialog_script::Declared> declared =
        dialog_script::DeclaredDialog("transfer/progress.rc", {"transfer/progress_ids.h", "base/names.h"});
    ASSERT_EQ(5u, declared.size()) << "the dialog and its four controls";
    RECT size = {0, 0, declared[0].cx, declared[0].cy};
    MapDialogRect(dialog_, &size);
    RECT client;
    GetClientRect(dialog_, &client);
    EXPECT_EQ(size.right, client.right);
    EXPECT_EQ(size.bottom, client.bottom);

    // The styles the dialog relies on, by the kind of statement.
    const std::map<std::string, std::pair<std::string, LONG>> kinds = {
        {"CTEXT", {"Static", SS_CENTER}},
        {"CONTROL", {"", 0}},
        {"DEFPUSHBUTTON", {"Button", BS_DEFPUSHBUTTON | WS_TABSTOP}},
    };
    // The meter has a border (the dialog manager may turn WS_BORDER into a 3-D edge).
    HWND meter = GetDlgItem(dialog_, IDC_PROGRESS_METER);
    RECT meterFrame, meterClient;
    GetWindowRect(meter, &meterFrame);
    GetClientRect(meter, &meterClient);
    EXPECT_LT(meterClient.right, meterFrame.right - meterFrame.left);
    EXPECT_LT(meterClient.bottom, meterFrame.bottom - meterFrame.top);

    HWND previous = nullptr;
    for (size_t i = 1; i < declared.size(); i++) {
        const dialog_script::Declared &c = declared[i];
        SCOPED_TRACE(c.kind + " " + std::to_string(c.id));
        ASSERT_TRUE(kinds.count(c.kind));
        HWND control = GetDlgItem(dialog_, c.id);
        ASSERT_NE(nullptr, control);
        EXPECT_EQ(previous == nullptr ? GetWindow(dialog_, GW_CHILD) : GetWindow(previous, GW_HWNDNEXT), control);
        previous = control;
        char className[32];
        GetClassNameA(control, className, sizeof className);
        std::string wantClass = c.kind == "CONTROL" ? c.className : kinds.at(c.kind).first;
        EXPECT_EQ(0, lstrcmpiA(wantClass.c_str(), className)) << className;
        char text[64];
        GetWindowTextA(control, text, sizeof text);
        EXPECT_EQ(c.text, text);
        LONG style = kinds.at(c.kind).second | WS_VISIBLE;
        EXPECT_EQ(style, GetWindowLongA(control, GWL_STYLE) & style);
        RECT expected = {c.x, c.y, c.cx, c.cy};
        MapDialogRect(dialog_, &expected);
        RECT actual;
        GetWindowRect(control, &actual);
        MapWindowPoints(nullptr, dialog_, reinterpret_cast<POINT *>(&actual), 2);
        EXPECT_EQ(expected.left, actual.left);
        EXPECT_EQ(expected.top, actual.top);
        EXPECT_EQ(expected.right, actual.right - actual.left);
        EXPECT_EQ(expected.bottom, actual.bottom - actual.top);
    }
    // The meter is the program's own control, the one the names header gives its class.
    char className[32];
    GetClassNameA(meter, className, sizeof className);
    EXPECT_STREQ(MeterClassName, className);
}

TEST_F(ProgressDialogTest, ShowingClearsTheNameAndEnablesCancel)
{
    SetDlgItemTextA(dialog_, IDC_PROGRESS_NAME, "OLD.TXT");
    EnableWindow(Cancel(), FALSE);
    ShowWindow(dialog_, SW_SHOW);
    char name[32] = "?";
    GetDlgItemTextA(dialog_, IDC_PROGRESS_NAME, name, sizeof name);
    EXPECT_STREQ("", name);
    EXPECT_TRUE(IsWindowEnabled(Cancel()));

    // Hiding changes nothing.
    SetDlgItemTextA(dialog_, IDC_PROGRESS_NAME, "KEPT.TXT");
    ShowWindow(dialog_, SW_HIDE);
    GetDlgItemTextA(dialog_, IDC_PROGRESS_NAME, name, sizeof name);
    EXPECT_STREQ("KEPT.TXT", name);
}

TEST_F(ProgressDialogTest, SetNameShowsTheEntry)
{
    EXPECT_EQ(TRUE, SendMessageA(dialog_, PDM_SETNAME, 0, reinterpret_cast<LPARAM>("CXDATA.BIN")));
    char name[32] = "";
    GetDlgItemTextA(dialog_, IDC_PROGRESS_NAME, name, sizeof name);
    EXPECT_STREQ("CXDATA.BIN", name);
}

// The reports reach the controls of the dialog they are sent to, also with two dialogs
// in turn and with a new dialog after one was destroyed; the replies come back as the
// window's result and leave DWLP_MSGRESULT as it was.
TEST_F(ProgressDialogTest, ReportsReachTheDialogTheyAreSentTo)
{
    HWND other = CreateDialogA(SetupInstance, MAKEINTRESOURCEA(IDD_PROGRESS), nullptr, ProgressDialogProc);
    ASSERT_NE(nullptr, other);
    for (HWND dialog : {dialog_, other})
        SendDlgItemMessageA(dialog, IDC_PROGRESS_METER, MTR_SETRANGE, 1000, 0);
    struct Case {
        HWND dialog;
        const char *name;
        WPARAM steps;
    } const cases[] = {{dialog_, "A.TXT", 3}, {other, "B.TXT", 5}, {dialog_, "C.TXT", 7}, {other, "D.TXT", 9}};
    for (const Case &c : cases) {
        EXPECT_EQ(TRUE, SendMessageA(c.dialog, PDM_SETNAME, 0, reinterpret_cast<LPARAM>(c.name)));
        EXPECT_EQ(0, GetWindowLongPtrA(c.dialog, DWLP_MSGRESULT));
        EXPECT_EQ(0, SendMessageA(c.dialog, PDM_PROGRESS, c.steps, 0));
    }
    EXPECT_EQ("C.TXT", driver::ControlText(dialog_, IDC_PROGRESS_NAME));
    EXPECT_EQ("D.TXT", driver::ControlText(other, IDC_PROGRESS_NAME));
    EXPECT_EQ(7, SendDlgItemMessageA(dialog_, IDC_PROGRESS_METER, MTR_GETPOS, 0, 0));
    EXPECT_EQ(9, SendDlgItemMessageA(other, IDC_PROGRESS_METER, MTR_GETPOS, 0, 0));

    DestroyWindow(other);
    HWND next = CreateDialogA(SetupInstance, MAKEINTRESOURCEA(IDD_PROGRESS), nullptr, ProgressDialogProc);
    ASSERT_NE(nullptr, next);
    SendDlgItemMessageA(next, IDC_PROGRESS_METER, MTR_SETRANGE, 1000, 0);
    CancelFlag = 1;
    EXPECT_EQ(TRUE, SendMessageA(next, PDM_SETNAME, 0, reinterpret_cast<LPARAM>("E.TXT")));
    EXPECT_EQ(1, SendMessageA(next, PDM_PROGRESS, 11, 0));
    EXPECT_EQ("E.TXT", driver::ControlText(next, IDC_PROGRESS_NAME));
    EXPECT_EQ(11, SendDlgItemMessageA(next, IDC_PROGRESS_METER, MTR_GETPOS, 0, 0));
    EXPECT_EQ("C.TXT", driver::ControlText(dialog_, IDC_PROGRESS_NAME));
    DestroyWindow(next);
}

// Counts the WM_SETTEXTs the name's static receives: each new text repaints it.
int NameTexts;
WNDPROC NameProc;

LRESULT CALLBACK CountNameTexts(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SETTEXT)
        NameTexts++;
    return CallWindowProcA(NameProc, window, message, wParam, lParam);
}

TEST_F(ProgressDialogTest, SetNameSetsOnlyANewText)
{
    HWND name = GetDlgItem(dialog_, IDC_PROGRESS_NAME);
    NameTexts = 0;
    NameProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(name, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CountNameTexts)));
    std::string longName(600, 'X');  // longer than any name the engine sends
    struct Case {
        const char *name;
        int texts;
    } const cases[] = {
        {"CXDATA.BIN", 1}, {"CXDATA.BIN", 0}, {"CXTIPS.TXT", 1},
        {"cxtips.txt", 1},  // another text, though the same file
        {"\xad" "cxtips.txt", 1},  // a soft hyphen in front, which a linguistic compare ignores
        {"", 1},           {"", 0},
        {longName.c_str(), 1}, {longName.c_str(), 1},  // too long to compare: set again
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int before = NameTexts;
        EXPECT_EQ(TRUE, SendMessageA(dialog_, PDM_SETNAME, 0, reinterpret_cast<LPARAM>(c.name)));
        EXPECT_EQ(c.texts, NameTexts - before);
        EXPECT_EQ(std::string(c.name), driver::ControlText(dialog_, IDC_PROGRESS_NAME));
        // The replies of the two messages in turn stay each its own.
        EXPECT_EQ(0, SendMessageA(dialog_, PDM_PROGRESS, 1, 0));
    }
    SetWindowLongPtrA(name, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(NameProc));
}

// The pixels of the name's static as the screen shows them: true where a pixel is not
// the dialog's background.
std::vector<bool> InkOfName(HWND dialog)
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))  // as the engine drains
        DispatchMessageA(&message);
    HWND name = GetDlgItem(dialog, IDC_PROGRESS_NAME);
    RECT client;
    GetClientRect(name, &client);
    COLORREF face = GetSysColor(COLOR_3DFACE);
    std::vector<bool> ink;
    HDC dc = GetDC(name);
    for (int y = 0; y < client.bottom; y++)
        for (int x = 0; x < client.right; x++)
            ink.push_back(GetPixel(dc, x, y) != face);
    ReleaseDC(name, dc);
    return ink;
}

// Each entry's name is painted over the one before in the dialog's colours: a short name
// after a long one leaves nothing of it at the sides, and the same name shows the same.
TEST_F(ProgressDialogTest, EachNameIsPaintedOverTheLastInTheDialogsColours)
{
    ShowWindow(dialog_, SW_SHOW);
    UpdateWindow(dialog_);
    HWND name = GetDlgItem(dialog_, IDC_PROGRESS_NAME);
    RECT client;
    GetClientRect(name, &client);
    auto inkAtSides = [&](const std::vector<bool> &ink) {
        int count = 0;
        for (int y = 0; y < client.bottom; y++)
            for (int x = 0; x < client.right; x++)
                if (ink[y * client.right + x] && (x < client.right / 4 || x >= client.right * 3 / 4))
                    count++;
        return count;
    };
    SendMessageA(dialog_, PDM_SETNAME, 0, reinterpret_cast<LPARAM>("A_RATHER_LONG_NAME_OF_A_PRODUCT_LIBRARY.DLL"));
    std::vector<bool> longName = InkOfName(dialog_);
    EXPECT_GT(inkAtSides(longName), 0);
    SendMessageA(dialog_, PDM_SETNAME, 0, reinterpret_cast<LPARAM>("X.TXT"));
    std::vector<bool> shortName = InkOfName(dialog_);
    EXPECT_EQ(0, inkAtSides(shortName));
    EXPECT_NE(std::count(shortName.begin(), shortName.end(), true), 0);
    // The static painting itself anew (as after being covered) shows the same pixels.
    InvalidateRect(name, nullptr, TRUE);
    EXPECT_EQ(shortName, InkOfName(dialog_));
    ShowWindow(dialog_, SW_HIDE);
}

TEST_F(ProgressDialogTest, ProgressAddsTheCopiedBytesAndRepliesCancelFlag)
{
    struct Case {
        WPARAM steps;
        DWORD copied;
        int cancel;
        LRESULT position;
    } const cases[] = {
        {12, 25000, 0, 14},    // 25,000 / 10,240 = 2
        {0, 0, 0, 0},
        {7, 10239, 1, 7},      // just short of a unit; the reply carries CancelFlag
        {300, 10240 * 5, 0, 305},
    };
    HWND meter = GetDlgItem(dialog_, IDC_PROGRESS_METER);
    SendMessageA(meter, MTR_SETRANGE, 1000, 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.steps);
        CopiedBytes = c.copied;
        CancelFlag = c.cancel;
        EXPECT_EQ(c.cancel, SendMessageA(dialog_, PDM_PROGRESS, c.steps, 0));
        EXPECT_EQ(c.position, SendMessageA(meter, MTR_GETPOS, 0, 0));
        EXPECT_EQ(c.steps, ExtractSteps);
    }
}

TEST_F(ProgressDialogTest, NoKeepsGoingAndAsksAgainYesCancels)
{
    ShowWindow(dialog_, SW_SHOW);
    SeenBox box = ClickCancel(IDNO);
    ExpectConfirmation(box);
    EXPECT_EQ(dialog_, box.owner);
    EXPECT_TRUE(IsWindowEnabled(Cancel()));
    EXPECT_EQ(0, CancelFlag);

    box = ClickCancel(IDYES);
    ExpectConfirmation(box);
    EXPECT_FALSE(IsWindowEnabled(Cancel()));
    EXPECT_EQ(1, CancelFlag);
    EXPECT_EQ(1, SendMessageA(dialog_, PDM_PROGRESS, 3, 0));
}

TEST_F(ProgressDialogTest, OnlyAPlainOkOrCancelCommandAsks)
{
    ShowWindow(dialog_, SW_SHOW);
    // A notification code in the high half is no click.
    EXPECT_EQ(nullptr, ClickCancel(IDYES, MAKEWPARAM(IDCANCEL, BN_SETFOCUS)).window);
    EXPECT_EQ(nullptr, ClickCancel(IDYES, MAKEWPARAM(103, BN_CLICKED)).window);
    EXPECT_EQ(0, CancelFlag);
    // OK (Enter on a default button, in a dialog manager's hands) asks as Cancel does.
    ExpectConfirmation(ClickCancel(IDNO, MAKEWPARAM(IDOK, BN_CLICKED)));
    EXPECT_EQ(0, CancelFlag);
}

}  // namespace
