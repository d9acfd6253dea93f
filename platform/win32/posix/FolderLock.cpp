// LockFolderW on Linux: flock on a descriptor of the folder itself, which the kernel drops once its owner and the
// programs it started have died.
#include "win32/FolderLock.h"

#include "win32/DriveMapping.h"
#include "win32/LastError.h"
#include "win32/common/WhileHeld.h"
#include "win32/posix/HeldFolderLocks.h"
#include "win32/posix/HostErrors.h"
#include "win32/posix/UniqueFd.h"

#include <fcntl.h>
#include <sys/file.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <vector>

namespace win32 {

using posix::UniqueFd;

namespace {

// The descriptors of the locks held now, for CreateProcessA to hand on.
class HeldLocks {
public:
    void Add(int fd)
    {
        const std::lock_guard lock(mutex_);
        fds_.push_back(fd);
    }

    void Remove(int fd)
    {
        const std::lock_guard lock(mutex_);
        std::erase(fds_, fd);
    }

    // Under the mutex, so that no lock goes, and no other open takes its number, while it is copied.
    std::vector<UniqueFd> Duplicates()
    {
        const std::lock_guard lock(mutex_);
        std::vector<UniqueFd> copies;
        for (const int fd : fds_) {
            UniqueFd copy(::fcntl(fd, F_DUPFD_CLOEXEC, 3));
            if (copy.Valid()) copies.push_back(std::move(copy));
        }
        return copies;
    }

private:
    std::mutex mutex_;
    std::vector<int> fds_;
};

HeldLocks& LocksHeldNow()
{
    // Never destroyed: a lock that goes during static destruction still leaves the list.
    static auto* const locks = new HeldLocks;
    return *locks;
}

}  // namespace

// The open folder whose description carries the lock: a second open of the same folder,
// even in this process, is a description of its own and is refused.
class FolderLock::Hold {
public:
    explicit Hold(UniqueFd folder) : folder_(std::move(folder)) { LocksHeldNow().Add(folder_.Get()); }
    ~Hold() { LocksHeldNow().Remove(folder_.Get()); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    UniqueFd folder_;
};

std::vector<UniqueFd> posix::DuplicateHeldFolderLocks() { return LocksHeldNow().Duplicates(); }

FolderLock::FolderLock() = default;
FolderLock::FolderLock(std::unique_ptr<Hold> hold) : hold_(std::move(hold)) {}
FolderLock::FolderLock(FolderLock&&) noexcept = default;
FolderLock& FolderLock::operator=(FolderLock&&) noexcept = default;
FolderLock::~FolderLock() = default;

FolderLock LockFolderW(const WideString& path)
{
    if (const DWORD planted = common::PlantedFailure(FileService::LockFolder); planted != ErrorSuccess) {
        posix::FailWith(planted);
        return {};
    }
    const auto host = WindowsPathToHost(path);
    if (!host) {
        posix::FailForPath(path);
        return {};
    }
    // Close-on-exec: only the programs that CreateProcessA starts hold it with us, and they end with us.
    UniqueFd folder(::open(host->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.Valid()) {
        if (errno == ENOTDIR) {
            posix::FailWith(ErrorDirectory);
        } else {
            posix::FailWithErrno(*host);
        }
        return {};
    }
    int locked = 0;
    while ((locked = ::flock(folder.Get(), LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (locked != 0) {
        if (errno == EWOULDBLOCK) {
            posix::FailWith(ErrorLockViolation);
        } else {
            posix::FailWithErrno();
        }
        return {};
    }
    return FolderLock(std::make_unique<FolderLock::Hold>(std::move(folder)));
}

}  // namespace win32
