// The one box answerer of the tests: message boxes of this process, answered from a
// thread of its own while the code under test runs on the main thread; each box is read,
// recorded and answered in turn.
#pragma once

#include <windows.h>

#include <vector>

#include "tests/support/driver.h"

// A box as it was seen, with the window that owned it.
struct SeenBox : driver::MessageBox {
    HWND owner = nullptr;
};

class BoxRecorder {
public:
    // Answers the boxes in order with `answers`; boxes beyond the list get `otherwise`.
    explicit BoxRecorder(std::vector<int> answers = {}, int otherwise = IDOK);
    ~BoxRecorder();
    // Stops answering and returns every box seen. Call it once the code under test has
    // returned: its boxes are modal, so none is pending then.
    std::vector<SeenBox> Finish();
    // Finish for code that shows one box: that box, or an empty one and a test failure
    // when there were none or more.
    SeenBox FinishOne();

private:
    static DWORD WINAPI Run(void *self);
    std::vector<int> answers_;
    int otherwise_;
    HANDLE stop_;
    HANDLE thread_;
    std::vector<SeenBox> boxes_;
};
