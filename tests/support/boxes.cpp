// The box recorder: polls this process's top-level dialogs until told to stop.
#include "tests/support/boxes.h"

#include <gtest/gtest.h>

// Answers the process's message boxes from a second thread while the code under test is blocked in
// them. Run polls for new boxes, adds each to boxes_ and posts the answer at the same position in
// answers_, or otherwise_ past the end. The stop event is created before the thread, because Run
// waits on it at once. boxes_ has no lock, so Finish sets the event and joins the thread before it
// copies the list.
BoxRecorder::BoxRecorder(std::vector<int> answers, int otherwise)
    : answers_(std::move(answers)), otherwise_(otherwise)
{
    stop_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    thread_ = CreateThread(nullptr, 0, Run, this, 0, nullptr);
}

BoxRecorder::~BoxRecorder()
{
    Finish();
    CloseHandle(stop_);
}

std::vector<SeenBox> BoxRecorder::Finish()
{
    // A null thread_ marks an earlier Finish, so the destructor can call it again after a test
    // did.
    if (thread_ != nullptr) {
        SetEvent(stop_);
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
        thread_ = nullptr;
    }
    return boxes_;
}

SeenBox BoxRecorder::FinishOne()
{
    std::vector<SeenBox> seen = Finish();
    EXPECT_EQ(1u, seen.size()) << "message boxes shown";
    return seen.size() == 1 ? seen[0] : SeenBox();
}

DWORD WINAPI BoxRecorder::Run(void *self)
{
    BoxRecorder *recorder = static_cast<BoxRecorder *>(self);
    std::vector<HWND> answered;
    // This wait is both the 20 ms pause between polls and the check for the stop event.
    while (WaitForSingleObject(recorder->stop_, 20) == WAIT_TIMEOUT) {
        // A closed box's handle may come back for a later box.
        for (size_t i = answered.size(); i-- > 0;)
            if (!IsWindow(answered[i]))
                answered.erase(answered.begin() + i);
        for (HWND window : driver::TopLevelWindows(GetCurrentProcessId(), "#32770")) {
            if (!driver::IsMessageBoxWindow(window))
                continue;  // a dialog, not a box
            bool seen = false;
            for (HWND done : answered)
                seen = seen || done == window;
            if (seen)
                continue;
            SeenBox box;
            static_cast<driver::MessageBox &>(box) = driver::ReadMessageBox(window);
            box.owner = GetWindow(window, GW_OWNER);
            // The box is not yet in answered, so the next poll reads it again.
            if (box.buttons.empty())
                continue;  // not all of its children exist yet
            // Taken before the push, so the first box has index 0 and gets answers_[0].
            size_t index = recorder->boxes_.size();
            recorder->boxes_.push_back(box);
            answered.push_back(window);
            int answer = index < recorder->answers_.size() ? recorder->answers_[index]
                                                           : recorder->otherwise_;
            PostMessageA(window, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(window, answer)));
        }
    }
    return 0;
}

