// A window's timer whose handler throws, already due when the test starts to wait.
#pragma once

#include "SetupWindows.h"

#include "vcl/ExtCtrls.h"

#include <stdexcept>

namespace installer_testing {

// A handler that fails while the run waits (for tar, for a held file), as one may: the wait must
// swallow the error and serve the windows on. The headless clock is moved past the interval once,
// so the handler runs at the wait's first serving of the windows and never again on its own.
class ThrowingTimer {
public:
    explicit ThrowingTimer(SetupWindows& windows) : timer_(nullptr)
    {
        timer_.SetInterval(10);
        timer_.OnTimer = [this](TObject*) {
            ++ticks_;
            throw std::runtime_error("handler failed");
        };
        windows.Driver().Advance(10);
    }
    ThrowingTimer(const ThrowingTimer&) = delete;
    ThrowingTimer& operator=(const ThrowingTimer&) = delete;

    // How many times the handler has run.
    int Ticks() const { return ticks_; }

private:
    TTimer timer_;
    int ticks_ = 0;
};

}  // namespace installer_testing
