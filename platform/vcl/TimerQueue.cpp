// TimerQueue: due times, coalesced firing, and ticks that come and go while others fire.
#include "vcl/TimerQueue.h"

#include "vcl/Driver.h"

#include <algorithm>
#include <utility>

namespace vcl {

Tick::Tick(TimerQueue& queue, std::function<void()> onTick)
    : queue_(queue), onTick_(std::move(onTick)), serial_(queue.nextSerial_++)
{
    queue_.ticks_.push_back(this);
}

Tick::~Tick() { std::erase(queue_.ticks_, this); }

void Tick::Start(std::int64_t intervalMs)
{
    // At least a millisecond, as Windows raises a timer's interval to its minimum: a tick always due would starve the
    // loop.
    interval_ = std::max<std::int64_t>(intervalMs, 1);
    due_ = queue_.Now() + interval_;
}

void Tick::Stop() { due_.reset(); }

TimerQueue::TimerQueue(Driver& clock) : clock_(clock) {}

std::int64_t TimerQueue::Now() const { return clock_.Now(); }

bool TimerQueue::Holds(const Tick* tick, std::uint64_t serial) const
{
    return std::ranges::find(ticks_, tick) != ticks_.end() && tick->serial_ == serial;
}

std::optional<std::int64_t> TimerQueue::MillisecondsToNextDue() const
{
    std::optional<std::int64_t> first;
    for (const Tick* tick : ticks_) {
        if (tick->due_ && (!first || *tick->due_ < *first)) first = tick->due_;
    }
    if (!first) return std::nullopt;
    return std::max<std::int64_t>(*first - Now(), 0);
}

void TimerQueue::DispatchDue()
{
    const std::int64_t now = Now();
    std::vector<std::pair<Tick*, std::uint64_t>> due;
    for (Tick* tick : ticks_) {
        if (tick->due_ && *tick->due_ <= now) due.emplace_back(tick, tick->serial_);
    }
    for (const auto& [tick, serial] : due) {
        // An earlier handler may have stopped, restarted or freed this tick, or fired it in a nested pump.
        if (!Holds(tick, serial) || !tick->due_ || *tick->due_ > now) continue;
        tick->due_ = Now() + tick->interval_;
        tick->onTick_();
    }
}

}  // namespace vcl
