// Driving Windows programs from outside, for the end-to-end tests: starting programs,
// waiting for their windows, reading and pressing message boxes and dialog controls, and
// screenshots. Every wait is bounded; a failed wait records a GoogleTest failure that names
// what was expected and saves a screenshot.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace driver {

// The bound of every wait unless a test gives its own, in milliseconds.
constexpr DWORD kDefaultTimeout = 20000;

struct Program {
    HANDLE process = nullptr;
    HANDLE thread = nullptr;  // its first thread, which a driver may hold still for a moment
    DWORD id = 0;
};

// Starts `commandLine` (program and arguments, quoted as needed) in `folder` (null: the
// driver's current folder). Returns a program with a null handle on failure.
Program Start(const std::string &commandLine, const char *folder = nullptr);

// Waits for the program to end; returns its exit code, or STILL_ACTIVE after the bound.
DWORD WaitForExit(Program &program, DWORD timeout = kDefaultTimeout);

// Ends the program if it still runs and releases its handle.
void Stop(Program &program);

// Waits until a visible top-level window of the program (id 0: of any program) with the
// given class and caption (null: any) exists. Returns it, or null after the bound (a
// GoogleTest failure with a screenshot is then recorded).
HWND WaitForWindow(DWORD processId, const char *className, const char *caption,
                   DWORD timeout = kDefaultTimeout);

// Waits until `window` no longer exists; false after the bound.
bool WaitForWindowGone(HWND window, DWORD timeout = kDefaultTimeout);

// Top-level visible windows of a program (id 0: of any program) of a class (null: any).
std::vector<HWND> TopLevelWindows(DWORD processId, const char *className);

// The text of a window of any process (WM_GETTEXT, which also reads other processes'
// edit controls).
std::string Text(HWND window);
std::string ClassName(HWND window);

// A dialog control's text, and setting it.
std::string ControlText(HWND dialog, int id);
void SetControlText(HWND dialog, int id, const std::string &text);

// Presses the button with the given id (WM_COMMAND with BN_CLICKED, posted).
void PressButton(HWND dialog, int id);

// What a message box shows.
struct MessageBox {
    HWND window = nullptr;
    std::string caption;
    std::string text;
    UINT icon = 0;             // MB_ICONERROR, MB_ICONINFORMATION, MB_ICONQUESTION, ... or 0
    std::vector<int> buttons;  // the ids of its buttons, in window order (IDOK, IDRETRY, ...)
};

// The system icon (MB_ICONERROR, MB_ICONINFORMATION, MB_ICONQUESTION, MB_ICONWARNING) that
// a static icon control of any process shows on the screen, or 0.
UINT ShownIcon(HWND iconControl);

// True for a message box: a "#32770" window with the static text 0xFFFF and no edit field
// (a dialog's label may have the id 0xFFFF too).
bool IsMessageBoxWindow(HWND window);

// Waits for a message box (a "#32770" window with a static text of id 0xFFFF) of the
// program (id 0: of any program), and reads it. `window` is null after the bound.
MessageBox WaitForMessageBox(DWORD processId, DWORD timeout = kDefaultTimeout);

// Reads the message box `window`.
MessageBox ReadMessageBox(HWND window);

// The button a user taking the defaults presses among `buttons`: OK where there is one,
// else No, else Cancel.
int DefaultAnswer(const std::vector<int> &buttons);

// Saves the screen as a PNG file `name`.png in the screenshot folder (CX_SCREENSHOTS, or
// the current folder). Returns the file's path.
std::string Screenshot(const std::string &name);

}  // namespace driver
