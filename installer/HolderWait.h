// How the run waits for a file that another program holds for a moment: each retry logged, the windows served, the waits of a run kept short.
#pragma once

#include "HolderWaitBudget.h"

#include "win32/HeldFiles.h"

// The time a run waits for holders in all: the whole schedule of HeldFilePauses for one entry,
// and some more for the entries after it, however many are held.
inline constexpr win32::DWORD HolderWaitMs = 15000;

// The file services' waiter while it lives; the one before it again once it goes.
class ScopedHeldFileWaiter : public win32::HeldFileWaiter {
protected:
    ScopedHeldFileWaiter() = default;

private:
    win32::HeldFileWaiterScope scope_{this};
};

// While it lives, the file services wait out short-lived holders: each retry goes to the install
// log with its path and cause, and the pause is spent handling window messages, so that the
// progress window repaints and its clip plays. Once an entry was still held after the whole
// schedule, or HolderWaitMs have been waited, every service fails at once, as it does again when
// this goes.
class HolderWait : public ScopedHeldFileWaiter {
public:
    bool WaitBeforeRetry(const WideString& path, win32::DWORD error, win32::DWORD pauseMs) override;
    void StillHeld(const WideString& path, win32::DWORD error) override;

private:
    HolderWaitBudget budget_{HolderWaitMs};
};

// While it lives, the file services wait out short-lived holders as under HolderWait, within a
// time of their own, but log nothing and serve no window: for the clean-up of work that a run
// leaves unfinished as it ends, when its log has said its last and the windows may be going.
class QuietHolderWait : public ScopedHeldFileWaiter {
public:
    bool WaitBeforeRetry(const WideString& path, win32::DWORD error, win32::DWORD pauseMs) override;
    void StillHeld(const WideString& path, win32::DWORD error) override;

private:
    HolderWaitBudget budget_{HolderWaitMs};
};
