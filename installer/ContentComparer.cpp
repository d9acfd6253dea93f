// ContentComparer: a queue of files to compare, bounded in bytes, worked off by one thread.
#include "ContentComparer.h"

#include "win32/ErrorText.h"
#include "win32/FileContent.h"
#include "win32/LastError.h"

#include <algorithm>
#include <cstring>

namespace {

// The pack's bytes that may wait for their comparison at once: enough to keep the thread busy.
constexpr std::size_t QueuedBytesBound = 32 * 1024 * 1024;

}  // namespace

std::string OpenFailure(const std::string& shown)
{
    const win32::DWORD error = win32::GetLastError();
    if (error == win32::ErrorFileNotFound || error == win32::ErrorPathNotFound) return shown + " is missing";
    return shown + " cannot be read: " + win32::SystemErrorText(error);
}

std::string ContentDifference(const WideString& path, const std::string& shown, const std::vector<std::uint8_t>& bytes)
{
    const auto file = win32::OpenFileContent(path);
    if (!file) return OpenFailure(shown);
    if (file->Size() != bytes.size()) {
        return shown + " differs in size: " + std::to_string(file->Size()) + " bytes where the pack has " +
               std::to_string(bytes.size());
    }
    // One byte more than the pack has tells a file that grew since its size was read.
    std::vector<std::uint8_t> read(bytes.size() + 1);
    std::size_t filled = 0;
    for (std::ptrdiff_t got = 0; filled < read.size(); filled += static_cast<std::size_t>(got)) {
        got = file->Read(read.data() + filled, read.size() - filled);
        if (got < 0) return shown + " cannot be read: " + win32::SystemErrorText(win32::GetLastError());
        if (got == 0) break;
    }
    const bool same = filled == bytes.size() && std::memcmp(read.data(), bytes.data(), bytes.size()) == 0;
    return same ? "" : shown + " differs in content";
}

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
