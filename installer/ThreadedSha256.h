// SHA-256 of a stream on a thread of its own, so that hashing an archive costs its reader no time.
#pragma once

#include "Sha256.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

// Takes the stream's bytes as Sha256 does and hashes them on a second thread while the caller
// reads on. The bytes wait in a few blocks at most: a caller that outruns the hashing waits.
class ThreadedSha256 {
public:
    ThreadedSha256();
    ~ThreadedSha256();
    ThreadedSha256(const ThreadedSha256&) = delete;
    ThreadedSha256& operator=(const ThreadedSha256&) = delete;

    // Queues a copy of the next `size` bytes of the stream.
    void Add(const void* bytes, std::size_t size);

    // Waits for every byte added to be hashed: the digest. Add nothing after.
    Sha256::Digest Finish();

private:
    void Work();
    void Stop();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::vector<std::uint8_t>> queued_;
    std::vector<std::vector<std::uint8_t>> spare_;  // blocks hashed, kept for the next bytes
    std::size_t blocksOut_ = 0;                     // queued or being hashed
    bool finishing_ = false;
    Sha256 hash_;
    std::thread worker_;
};
