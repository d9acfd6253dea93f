// Repeating ticks on the driver's clock, fired only when the program handles its messages.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace vcl {

class Driver;
class TimerQueue;

// One repeating tick, as a Windows timer: while it runs, it falls due one
// interval after it was started or last fired.
class Tick {
public:
    Tick(TimerQueue& queue, std::function<void()> onTick);
    ~Tick();
    Tick(const Tick&) = delete;
    Tick& operator=(const Tick&) = delete;

    // Starts, or restarts, with the first tick `intervalMs` from now.
    void Start(std::int64_t intervalMs);
    void Stop();
    bool Running() const { return due_.has_value(); }

private:
    friend class TimerQueue;
    TimerQueue& queue_;
    std::function<void()> onTick_;
    std::uint64_t serial_;
    std::int64_t interval_ = 0;
    std::optional<std::int64_t> due_;
};

class TimerQueue {
public:
    explicit TimerQueue(Driver& clock);
    TimerQueue(const TimerQueue&) = delete;
    TimerQueue& operator=(const TimerQueue&) = delete;

    // How long until the first running tick falls due (0 when one is due); empty when none runs.
    std::optional<std::int64_t> MillisecondsToNextDue() const;

    // Fires every tick that is due, once, however many intervals it missed
    // (Windows coalesces timer messages); each is due again one interval after
    // now. A tick's handler may pump messages and so fire other ticks inside
    // it; an exception from a handler leaves at once, and the ticks not yet
    // fired stay due.
    void DispatchDue();

private:
    friend class Tick;
    std::int64_t Now() const;
    bool Holds(const Tick* tick, std::uint64_t serial) const;

    Driver& clock_;
    std::vector<Tick*> ticks_;
    std::uint64_t nextSerial_ = 1;
};

}  // namespace vcl
