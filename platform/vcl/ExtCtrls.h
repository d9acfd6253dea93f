// TTimer: a handler called at an interval, on the user-interface thread.
#pragma once

#include "vcl/Classes.h"
#include "vcl/TimerQueue.h"

// Ticks while Enabled and Interval > 0. A tick comes only while the program
// handles its messages; one that is late comes once, however many intervals
// it missed. Changing Enabled or Interval starts the interval afresh.
class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* AOwner);

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value);
    unsigned Interval() const { return interval_; }
    void SetInterval(unsigned value);

    TNotifyEvent OnTimer;

private:
    void Update();

    bool enabled_ = true;
    unsigned interval_ = 1000;
    vcl::Tick tick_;
};
