// HolderWait: a line in the log for each retry, a pause that keeps the message loop turning, and no waits past the run's time for them.
#include "HolderWait.h"

#include "SetupReport.h"

#include "vcl/Forms.h"
#include "win32/CodePage.h"
#include "win32/LastError.h"
#include "win32/Threads.h"

#include <algorithm>
#include <chrono>
#include <string>

namespace {

// How often the windows are served while the run waits.
constexpr std::chrono::milliseconds ServeEvery{50};

// What holds the entry, in the words of a log line.
const char* WhatHoldsIt(win32::DWORD error)
{
    switch (error) {
    case win32::ErrorDirNotEmpty: return "still holds entries that are going";
    case win32::ErrorDeletePending: return "is still being deleted";
    case win32::ErrorAccessDenied: return "is refused for the moment";
    default: return "is in use by another program";
    }
}

// The start of each line about a held entry: the entry and what holds it.
std::string HeldLine(const WideString& path, win32::DWORD error)
{
    return win32::WideToAnsi(path) + " " + WhatHoldsIt(error) + " (" + std::to_string(error) + ")";
}

}  // namespace

bool HolderWait::WaitBeforeRetry(const WideString& path, win32::DWORD error, win32::DWORD pauseMs)
{
    if (!budget_.Take(pauseMs)) {
        Report.Note(HeldLine(path, error) + ": not retried, this run waits for held files no longer");
        return false;
    }
    Report.Note(HeldLine(path, error) + ": retrying");
    using Clock = std::chrono::steady_clock;
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(pauseMs);
    for (Clock::time_point now = Clock::now(); now < until; now = Clock::now()) {
        try {
            Application->ProcessMessages();
        } catch (...) {
            // A handler's error must not cut a file operation short, as it must not end the wait
            // for tar: the operation is tried again all the same.
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - now);
        win32::Sleep(static_cast<win32::DWORD>(std::min(left, ServeEvery).count()));
    }
    return true;
}

void HolderWait::StillHeld(const WideString& path, win32::DWORD error)
{
    budget_.Close();
    Report.Note(HeldLine(path, error) + ": held past the last retry, this run waits for held files no longer");
}

bool QuietHolderWait::WaitBeforeRetry(const WideString&, win32::DWORD, win32::DWORD pauseMs)
{
    if (!budget_.Take(pauseMs)) return false;
    win32::Sleep(pauseMs);
    return true;
}

void QuietHolderWait::StillHeld(const WideString&, win32::DWORD) { budget_.Close(); }
