// The target's files compared with the bytes a pack has for them, on a thread of their own.
#pragma once

#include "base/WideString.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Reading the archives and reading the target's files each take a core: the archive's reader hands
// each file's bytes on and reads on while this thread opens the target's file and compares.
class ContentComparer {
public:
    ContentComparer();
    ~ContentComparer();
    ContentComparer(const ContentComparer&) = delete;
    ContentComparer& operator=(const ContentComparer&) = delete;

    // Queues the comparison of the target's file `path` (`shown` in the messages) with `bytes`; the
    // number names the slot its difference lands in. Waits while the bytes queued pass a bound, so
    // that a slow disk never makes the pack's content pile up in memory.
    std::size_t Compare(WideString path, std::string shown, std::vector<std::uint8_t> bytes);

    // Waits for every comparison queued: each one's difference in words by its slot, empty where the
    // file holds exactly the bytes.
    const std::vector<std::string>& Differences();

private:
    struct Job {
        std::size_t slot;
        WideString path;
        std::string shown;
        std::vector<std::uint8_t> bytes;
    };

    void Work();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> jobs_;
    std::size_t bytesQueued_ = 0;
    std::size_t pending_ = 0;  // queued or being compared
    bool finishing_ = false;
    std::vector<std::string> differences_;
    std::thread worker_;
};
