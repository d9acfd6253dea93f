// How long a run waits for files that other programs hold, in all.
#pragma once

#include "win32/Win32Types.h"

// The time of one run's waits for holders. A holder that lets go does so within the schedule of
// one entry; one that outlasts it holds for good, and the files after it are most likely held by
// the same program, so the run waits no more once one entry has outlasted the schedule, or once
// the time is spent.
class HolderWaitBudget {
public:
    explicit HolderWaitBudget(win32::DWORD totalMs) : leftMs_(totalMs) {}

    // Whether the run may wait `pauseMs` more; if so, they are spent. Once it may not, it never
    // may again: the run has decided that waiting does not help.
    bool Take(win32::DWORD pauseMs);
    // An entry was still held after the whole schedule: nothing more is waited for.
    void Close() { closed_ = true; }

private:
    win32::DWORD leftMs_;
    bool closed_ = false;
};
