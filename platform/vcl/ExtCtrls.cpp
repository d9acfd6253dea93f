// TTimer on the application's timer queue.
#include "vcl/ExtCtrls.h"

#include "vcl/Forms.h"

// Calls OnTimer from a tick on the application's queue, which Update starts or stops from the
// enabled flag and the interval.
TTimer::TTimer(TComponent* AOwner)
    : TComponent(AOwner), tick_(Application->Timers(), [this] {
          if (OnTimer) OnTimer(this);
      })
{
    Update();
}

void TTimer::SetEnabled(bool value)
{
    // Setting the same value returns early, so the running interval is not restarted.
    if (value == enabled_) return;
    enabled_ = value;
    Update();
}

void TTimer::SetInterval(unsigned value)
{
    if (value == interval_) return;
    interval_ = value;
    Update();
}

void TTimer::Update()
{
    if (enabled_ && interval_ > 0) {
        tick_.Start(interval_);
    } else {
        tick_.Stop();
    }
}
