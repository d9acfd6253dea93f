// ContentComparer: a queue of files to compare, bounded in bytes, worked off by one thread.
#include "ContentComparer.h"

#include "FileComparison.h"

namespace {

// The pack's bytes that may wait for their comparison at once: enough to keep the thread busy.
constexpr std::size_t QueuedBytesBound = 32 * 1024 * 1024;

}  // namespace

ContentComparer::ContentComparer() : worker_([this] { Work(); }) {}

ContentComparer::~ContentComparer()
{
    {
        const std::lock_guard lock(mutex_);
        finishing_ = true;
        jobs_.clear();
    }
    changed_.notify_all();
    worker_.join();
}

std::size_t ContentComparer::Compare(WideString path, std::string shown, std::vector<std::uint8_t> bytes)
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return bytesQueued_ < QueuedBytesBound; });
    const std::size_t slot = differences_.size();
    differences_.emplace_back();
    bytesQueued_ += bytes.size();
    ++pending_;
    jobs_.push_back({slot, std::move(path), std::move(shown), std::move(bytes)});
    changed_.notify_all();
    return slot;
}

const std::vector<std::string>& ContentComparer::Differences()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return pending_ == 0; });
    return differences_;
}

void ContentComparer::Work()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return finishing_ || !jobs_.empty(); });
        if (finishing_) return;
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        std::string difference = ContentDifference(job.path, job.shown, job.bytes);
        lock.lock();
        differences_[job.slot] = std::move(difference);
        bytesQueued_ -= job.bytes.size();
        --pending_;
        changed_.notify_all();
    }
}
