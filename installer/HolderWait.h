// How the run waits for a file that another program holds for a moment: each retry logged, the windows served.
#pragma once

#include "win32/HeldFiles.h"

// While it lives, the file services wait out short-lived holders: each retry goes to the install
// log with its path and cause, and the pause is spent handling window messages, so that the
// progress window repaints and its clip plays. The services fail at once again when it goes.
class HolderWait : public win32::HeldFileWaiter {
public:
    HolderWait() : previous_(win32::SetHeldFileWaiter(this)) {}
    ~HolderWait() override { win32::SetHeldFileWaiter(previous_); }
    HolderWait(const HolderWait&) = delete;
    HolderWait& operator=(const HolderWait&) = delete;

    void WaitBeforeRetry(const WideString& path, win32::DWORD error, win32::DWORD pauseMs) override;

private:
    win32::HeldFileWaiter* previous_;
};
