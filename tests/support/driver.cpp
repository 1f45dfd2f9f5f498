// The window driver: bounded polling over the window list of the shared Wine server.
#include "tests/support/driver.h"

#include <gtest/gtest.h>

#include "tests/support/png.h"

namespace driver {

namespace {

// Drives other programs through window messages and polling. The waits for windows and boxes list
// the visible top-level windows, test them and sleep for this interval until a match or the time
// limit; a limit reached goes through FailWithScreenshot, which records a failure and lets the
// caller return null, false or an empty box. Text is read with a timed send, so a hung program
// cannot stall a test, while button presses are posted. Message boxes are read into a plain
// structure, their icon recognised by comparing screen pixels. A Program owns its two handles from
// Start until Stop.
constexpr DWORD kPollInterval = 20;

std::string Describe(DWORD processId, const char *className, const char *caption)
{
    std::string what = "a window";
    if (className != nullptr)
        what += std::string(" of class \"") + className + "\"";
    if (caption != nullptr)
        what += std::string(" titled \"") + caption + "\"";
    if (processId != 0)
        what += " of process " + std::to_string(processId);
    return what;
}

// Turns a test name into a file name: "Setup/Copy.1" becomes "Setup_Copy_1", cut at 80 characters.
// The cast is needed because isalnum is undefined for negative char values.
std::string SafeName(const std::string &text)
{
    std::string name;
    for (char c : text)
        name += (isalnum(static_cast<unsigned char>(c)) || c == '-') ? c : '_';
    return name.substr(0, 80);
}

void FailWithScreenshot(const std::string &what)
{
    // This is null when no test is running, for example in a suite's set-up; the picture is then
    // called "failure".
    const testing::TestInfo *test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = "failure";
    if (test != nullptr)
        name = SafeName(std::string(test->test_suite_name()) + "-" + test->name());
    std::string shot = Screenshot(name);
    ADD_FAILURE() << "Timed out waiting for " << what << " (screenshot: " << shot << ")";
}

// The filter and the result list of one EnumWindows call, handed to the callback through its
// LPARAM. A processId of 0 or a null className matches everything.
struct Search {
    DWORD processId;
    const char *className;
    std::vector<HWND> found;
};

// Returns TRUE for rejected windows too, because FALSE would end the enumeration and lose the
// windows after it.
BOOL CALLBACK CollectTopLevel(HWND window, LPARAM param)
{
    Search *search = reinterpret_cast<Search *>(param);
    if (!IsWindowVisible(window))
        return TRUE;
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (search->processId != 0 && owner != search->processId)
        return TRUE;
    if (search->className != nullptr && ClassName(window) != search->className)
        return TRUE;
    search->found.push_back(window);
    return TRUE;
}

BOOL CALLBACK CollectButtons(HWND child, LPARAM param)
{
    auto *buttons = reinterpret_cast<std::vector<int> *>(param);
    // Window class names ignore case, so the comparison does as well. Hidden buttons are left out,
    // since a user could not press them.
    if (lstrcmpiA(ClassName(child).c_str(), "Button") == 0 && IsWindowVisible(child))
        buttons->push_back(GetDlgCtrlID(child));
    return TRUE;
}

// Captures a width x height area of the screen at (x, y) as 32-bit pixels.
std::vector<DWORD> CaptureScreen(int x, int y, int width, int height, HICON drawIcon = nullptr,
                                 COLORREF background = 0)
{
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height makes the rows run from the top down, so pixels[0] is the top left corner.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void *bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    // With an icon, nothing is copied from the screen and x and y are not used: the icon is drawn
    // over a plain background, to be compared with a captured one.
    if (drawIcon != nullptr) {
        HBRUSH brush = CreateSolidBrush(background);
        RECT all = {0, 0, width, height};
        FillRect(memory, &all, brush);
        DeleteObject(brush);
        DrawIconEx(memory, 0, 0, drawIcon, 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE);
    } else {
        BitBlt(memory, 0, 0, width, height, screen, x, y, SRCCOPY);
    }
    // GDI may still hold drawing calls in its batch; they must be carried out before the bitmap's
    // memory is read directly.
    GdiFlush();
    std::vector<DWORD> pixels(static_cast<DWORD *>(bits), static_cast<DWORD *>(bits) + width * height);
    // The top byte of a 32-bit pixel carries no colour and may differ between captures, so it is
    // cleared before pixels are compared.
    for (DWORD &pixel : pixels)
        pixel &= 0xFFFFFF;
    // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
    // back first.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return pixels;
}

}  // namespace

// Icon handles are private to each process under Wine, so an icon is told by its pixels
// on the screen, compared with the system icons drawn here.
UINT ShownIcon(HWND iconControl)
{
    if (iconControl == nullptr || !IsWindowVisible(iconControl))
        return 0;
    // The box may be read before it has painted itself: have it paint now.
    RedrawWindow(iconControl, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    GdiFlush();
    RECT rect;
    GetWindowRect(iconControl, &rect);
    int width = GetSystemMetrics(SM_CXICON), height = GetSystemMetrics(SM_CYICON);
    // A control smaller than a standard icon cannot be compared pixel by pixel, as the capture
    // would take in its surroundings.
    if (rect.right - rect.left < width || rect.bottom - rect.top < height)
        return 0;
    std::vector<DWORD> shown = CaptureScreen(rect.left, rect.top, width, height);
    // The top left pixel is taken as the background. Pixels are 0xRRGGBB but a COLORREF has red in
    // the low byte, so 0xC0D0E0 is split into RGB(0xC0, 0xD0, 0xE0).
    COLORREF background = RGB(shown[0] >> 16, (shown[0] >> 8) & 0xFF, shown[0] & 0xFF);
    struct { LPCSTR resource; UINT style; } const icons[] = {
        {IDI_HAND, MB_ICONERROR},
        {IDI_ASTERISK, MB_ICONINFORMATION},
        {IDI_QUESTION, MB_ICONQUESTION},
        {IDI_EXCLAMATION, MB_ICONWARNING},
    };
    // Edges are blended with the background, so the closest icon wins if it is close.
    UINT best = 0;
    // An icon must differ in fewer than a twentieth of the pixels: for 32 x 32 that is 1024 / 20 =
    // 51, so at most 50. Below that limit the lowest count wins, and with a tie the earlier icon
    // stays.
    int bestDifferences = width * height / 20;
    for (const auto &icon : icons) {
        std::vector<DWORD> drawn = CaptureScreen(0, 0, width, height, LoadIconA(nullptr, icon.resource), background);
        int differences = 0;
        for (size_t i = 0; i < drawn.size(); i++)
            for (int shift = 0; shift < 24; shift += 8) {
                int a = (drawn[i] >> shift) & 0xFF, b = (shown[i] >> shift) & 0xFF;
                // A pixel counts as different once a colour channel is off by more than 24. The
                // break keeps it from being counted again for its other channels.
                if (a - b > 24 || b - a > 24) {
                    differences++;
                    break;
                }
            }
        if (differences < bestDifferences) {
            bestDifferences = differences;
            best = icon.style;
        }
    }
    return best;
}

Program Start(const std::string &commandLine, const char *folder)
{
    Program program;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    // CreateProcessA takes the command line as a writable buffer, so it gets a terminated copy.
    // With no application name given, the program is the first word of that line.
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, folder,
                        &startup, &info)) {
        ADD_FAILURE() << "Cannot start " << commandLine << " (error " << GetLastError() << ")";
        return program;
    }
    program.process = info.hProcess;
    program.thread = info.hThread;
    program.id = info.dwProcessId;
    return program;
}

DWORD WaitForExit(Program &program, DWORD timeout)
{
    // Start returned no process and has already recorded the failure, so none is added here.
    if (program.process == nullptr)
        return STILL_ACTIVE;
    // The program keeps running after a timeout and its handles stay open; Stop ends it and closes
    // them.
    if (WaitForSingleObject(program.process, timeout) != WAIT_OBJECT_0) {
        FailWithScreenshot("process " + std::to_string(program.id) + " to end");
        return STILL_ACTIVE;
    }
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(program.process, &code);
    return code;
}

void Stop(Program &program)
{
    if (program.process == nullptr)
        return;
    // A zero wait only asks whether the process has already ended.
    if (WaitForSingleObject(program.process, 0) != WAIT_OBJECT_0) {
        TerminateProcess(program.process, 1);
        // TerminateProcess returns before the process is gone, so up to five seconds are allowed
        // for it to end.
        WaitForSingleObject(program.process, 5000);
    }
    CloseHandle(program.process);
    CloseHandle(program.thread);
    // The null handle makes a second Stop return at once.
    program.process = nullptr;
    program.thread = nullptr;
}

std::vector<HWND> TopLevelWindows(DWORD processId, const char *className)
{
    Search search{processId, className, {}};
    EnumWindows(CollectTopLevel, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND WaitForWindow(DWORD processId, const char *className, const char *caption, DWORD timeout)
{
    // The unsigned difference of two tick counts stays right when the counter wraps: from
    // 0xFFFFFFF0 to 0x10 it is 32 ms. The loop tests its limit at the end, so even a timeout of 0
    // looks once.
    DWORD start = GetTickCount();
    do {
        for (HWND window : TopLevelWindows(processId, className))
            if (caption == nullptr || Text(window) == caption)
                return window;
        Sleep(kPollInterval);
    } while (GetTickCount() - start < timeout);
    FailWithScreenshot(Describe(processId, className, caption));
    return nullptr;
}

bool WaitForWindowGone(HWND window, DWORD timeout)
{
    DWORD start = GetTickCount();
    while (IsWindow(window)) {
        if (GetTickCount() - start >= timeout) {
            FailWithScreenshot("window " + Text(window) + " to close");
            return false;
        }
        Sleep(kPollInterval);
    }
    return true;
}

std::string Text(HWND window)
{
    char text[4096] = "";
    DWORD_PTR length = 0;
    // A window that does not answer within five seconds, or is hung, reads as an empty text.
    // Longer texts are cut to the buffer.
    if (!SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text),
                             SMTO_ABORTIFHUNG, 5000, &length))
        return std::string();
    text[sizeof text - 1] = '\0';
    return text;
}

std::string ClassName(HWND window)
{
    char name[256] = "";
    GetClassNameA(window, name, sizeof name);
    return name;
}

std::string ControlText(HWND dialog, int id)
{
    HWND control = GetDlgItem(dialog, id);
    // EXPECT lets the function go on to return an empty string; the ASSERT used in the setters
    // below needs a void function.
    EXPECT_NE(control, nullptr) << "no control " << id;
    return control != nullptr ? Text(control) : std::string();
}

void SetControlText(HWND dialog, int id, const std::string &text)
{
    HWND control = GetDlgItem(dialog, id);
    ASSERT_NE(control, nullptr) << "no control " << id;
    DWORD_PTR result = 0;
    SendMessageTimeoutA(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()),
                        SMTO_ABORTIFHUNG, 5000, &result);
}

void PressButton(HWND dialog, int id)
{
    HWND button = GetDlgItem(dialog, id);
    ASSERT_NE(button, nullptr) << "no button " << id << " in " << Text(dialog);
    // Posted, not sent: the handler may open a modal box or dialog, and a send would not return
    // until that was closed.
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

MessageBox ReadMessageBox(HWND window)
{
    MessageBox box;
    box.window = window;
    box.caption = Text(window);
    HWND text = GetDlgItem(window, 0xFFFF);
    if (text != nullptr)
        box.text = Text(text);
    // A box with an icon control shows one; give the screen a moment to show it.
    for (int attempt = 0; attempt < 25 && box.icon == 0; attempt++) {
        // A control whose icon is not recognised is tried up to 25 times, 20 ms apart, about half
        // a second. Without an icon control the loop ends at once and icon stays 0.
        box.icon = ShownIcon(GetDlgItem(window, 0x0440));
        if (box.icon == 0 && GetDlgItem(window, 0x0440) != nullptr)
            Sleep(kPollInterval);
        else
            break;
    }
    // An empty list tells the caller that the box is still being built; WaitForMessageBox and the
    // box recorder then read it again later.
    EnumChildWindows(window, CollectButtons, reinterpret_cast<LPARAM>(&box.buttons));
    return box;
}

// Yes, No and Cancel give IDNO; Retry and Cancel give IDCANCEL. Where none of the three preferred
// ids is present, as with Abort, Retry and Ignore, the first button is taken.
int DefaultAnswer(const std::vector<int> &buttons)
{
    for (int preferred : {IDOK, IDNO, IDCANCEL})
        for (int id : buttons)
            if (id == preferred)
                return id;
    return buttons.empty() ? IDCANCEL : buttons.front();
}

bool IsMessageBoxWindow(HWND window)
{
    return GetDlgItem(window, 0xFFFF) != nullptr &&
           FindWindowExA(window, nullptr, "Edit", nullptr) == nullptr;
}

MessageBox WaitForMessageBox(DWORD processId, DWORD timeout)
{
    DWORD start = GetTickCount();
    do {
        for (HWND window : TopLevelWindows(processId, "#32770"))
            if (IsMessageBoxWindow(window)) {
                // The box is visible before all of its children exist: wait for the buttons.
                MessageBox box = ReadMessageBox(window);
                if (!box.buttons.empty())
                    return box;
            }
        Sleep(kPollInterval);
    } while (GetTickCount() - start < timeout);
    FailWithScreenshot("a message box" + (processId ? " of process " + std::to_string(processId)
                                                    : std::string()));
    return MessageBox();
}

std::string Screenshot(const std::string &name)
{
    char folder[MAX_PATH] = ".";
    // The result is 0 for an unset variable and at least the buffer size for one that does not
    // fit. The buffer cannot be relied on in either case, so "." is put back.
    DWORD length = GetEnvironmentVariableA("CX_SCREENSHOTS", folder, sizeof folder);
    if (length == 0 || length >= sizeof folder)
        lstrcpyA(folder, ".");
    // The call fails harmlessly when the folder already exists, so its result is not looked at.
    CreateDirectoryA(folder, nullptr);
    std::string path = std::string(folder) + "\\" + name + ".png";
    // The reason is returned in place of a path, so it appears in the failure message that the
    // caller is building.
    if (!SaveScreenAsPng(path.c_str()))
        return "(no screenshot: " + path + " could not be written)";
    return path;
}

}  // namespace driver
