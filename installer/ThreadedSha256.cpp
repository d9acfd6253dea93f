// ThreadedSha256: a short queue of byte blocks, hashed in order by one thread.
#include "ThreadedSha256.h"

#include <cstring>

namespace {

// The blocks that may wait for the hashing at once: enough that neither side waits on the other
// for long, few enough that a fast reader never piles an archive up in memory.
constexpr std::size_t BlocksBound = 8;

}  // namespace

ThreadedSha256::ThreadedSha256() : worker_([this] { Work(); }) {}

ThreadedSha256::~ThreadedSha256() { Stop(); }

void ThreadedSha256::Add(const void* bytes, std::size_t size)
{
    if (size == 0) return;
    std::vector<std::uint8_t> block;
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return blocksOut_ < BlocksBound; });
        ++blocksOut_;
        if (!spare_.empty()) {
            block = std::move(spare_.back());
            spare_.pop_back();
        }
    }
    block.resize(size);
    std::memcpy(block.data(), bytes, size);
    {
        const std::lock_guard lock(mutex_);
        queued_.push_back(std::move(block));
    }
    changed_.notify_all();
}

Sha256::Digest ThreadedSha256::Finish()
{
    Stop();
    return hash_.Finish();
}

void ThreadedSha256::Work()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return !queued_.empty() || (finishing_ && blocksOut_ == 0); });
        if (queued_.empty()) return;
        std::vector<std::uint8_t> block = std::move(queued_.front());
        queued_.pop_front();
        lock.unlock();
        hash_.Add(block.data(), block.size());
        lock.lock();
        spare_.push_back(std::move(block));
        --blocksOut_;
        changed_.notify_all();
    }
}

// Lets the thread hash what was queued, then ends it.
void ThreadedSha256::Stop()
{
    if (!worker_.joinable()) return;
    {
        const std::lock_guard lock(mutex_);
        finishing_ = true;
    }
    changed_.notify_all();
    worker_.join();
}
