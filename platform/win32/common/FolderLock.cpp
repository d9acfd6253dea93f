// LockFolderW on every host: the tests' seam, then the host's lock, kept in the list of locks held now.
#include "win32/FolderLock.h"

#include "win32/LastError.h"
#include "win32/common/HostFolderLock.h"
#include "win32/common/PlantedFailures.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace win32 {

namespace {

// The handles of the locks held now, for the programs started meanwhile to hold with us.
class HeldLocks {
public:
    void Add(host::FolderLockHandle handle)
    {
        const std::lock_guard lock(mutex_);
        handles_.push_back(handle);
    }

    void Remove(host::FolderLockHandle handle)
    {
        const std::lock_guard lock(mutex_);
        std::erase(handles_, handle);
    }

    bool HandEach(const std::function<bool(host::FolderLockHandle)>& hand)
    {
        const std::lock_guard lock(mutex_);
        for (const host::FolderLockHandle handle : handles_) {
            if (!hand(handle)) return false;
        }
        return true;
    }

private:
    std::mutex mutex_;
    std::vector<host::FolderLockHandle> handles_;
};

HeldLocks& LocksHeldNow()
{
    // Never destroyed: a lock that goes during static destruction still leaves the list.
    static auto* const locks = new HeldLocks;
    return *locks;
}

}  // namespace

// The host's lock, in the list of locks held now for as long as it is held.
class FolderLock::Hold {
public:
    explicit Hold(host::LockedFolder folder) : folder_(std::move(folder)) { LocksHeldNow().Add(folder_.Handle()); }
    ~Hold() { LocksHeldNow().Remove(folder_.Handle()); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    host::LockedFolder folder_;
};

bool common::HandEachHeldFolderLock(const std::function<bool(host::FolderLockHandle)>& hand)
{
    return LocksHeldNow().HandEach(hand);
}

FolderLock::FolderLock() = default;
FolderLock::FolderLock(std::unique_ptr<Hold> hold) : hold_(std::move(hold)) {}
FolderLock::FolderLock(FolderLock&&) noexcept = default;
FolderLock& FolderLock::operator=(FolderLock&&) noexcept = default;
FolderLock::~FolderLock() = default;

FolderLock LockFolderW(const WideString& path)
{
    if (const DWORD planted = common::PlantedFailure(FileService::LockFolder); planted != ErrorSuccess) {
        SetLastError(planted);
        return {};
    }
    std::optional<host::LockedFolder> folder = host::LockFolderOnce(path);
    if (!folder) return {};
    return FolderLock(std::make_unique<FolderLock::Hold>(std::move(*folder)));
}

}  // namespace win32
