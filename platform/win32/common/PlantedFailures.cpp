// The failures planted for each file service, kept once for every host; a run that plants none never locks.
#include "win32/common/PlantedFailures.h"

#include "win32/LastError.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <mutex>

namespace win32 {

namespace {

// The failures the seam still holds, per service.
class Seam {
public:
    void Set(FileService service, int skip, int count, DWORD error)
    {
        const std::lock_guard lock(mutex_);
        Pending& pending = pending_[Index(service)];
        const int held = planted_.load(std::memory_order_relaxed) - pending.Calls();
        // Calls to let through before no failure would only hold the lock-free path back.
        pending = {count > 0 ? std::max(skip, 0) : 0, count, error};
        planted_.store(held + pending.Calls(), std::memory_order_release);
    }

    // The error of the next failure held for `service`, or 0. Every file operation asks, and a run
    // outside the tests plants nothing: the count, read first, spares it the mutex.
    DWORD Take(FileService service)
    {
        if (planted_.load(std::memory_order_acquire) == 0) return ErrorSuccess;
        const std::lock_guard lock(mutex_);
        Pending& pending = pending_[Index(service)];
        if (pending.Calls() == 0) return ErrorSuccess;
        planted_.store(planted_.load(std::memory_order_relaxed) - 1, std::memory_order_release);
        if (pending.skip > 0) {
            --pending.skip;
            return ErrorSuccess;
        }
        --pending.count;
        return pending.error;
    }

private:
    struct Pending {
        int skip = 0;  // calls still to let through before the failures
        int count = 0;
        DWORD error = ErrorSuccess;
        // The calls the seam still counts for the service.
        int Calls() const { return count > 0 ? skip + count : 0; }
    };
    static std::size_t Index(FileService service) { return static_cast<std::size_t>(service); }

    std::mutex mutex_;
    std::array<Pending, static_cast<std::size_t>(FileService::Write) + 1> pending_{};
    // The failures held for every service together; changed only under the mutex.
    std::atomic<int> planted_{0};
};

Seam& TheSeam()
{
    static Seam seam;
    return seam;
}

}  // namespace

void FailNextCalls(FileService service, int count, DWORD error) { TheSeam().Set(service, 0, count, error); }

void FailCallsAfter(FileService service, int skip, int count, DWORD error) { TheSeam().Set(service, skip, count, error); }

DWORD common::PlantedFailure(FileService service) { return TheSeam().Take(service); }

}  // namespace win32
