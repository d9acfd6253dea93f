// LockFolderW on Linux: flock on a descriptor of the folder itself, which the kernel drops when its owner dies.
#include "win32/FolderLock.h"

#include "win32/DriveMapping.h"
#include "win32/LastError.h"
#include "win32/common/WhileHeld.h"
#include "win32/posix/HostErrors.h"
#include "win32/posix/UniqueFd.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

namespace win32 {

using posix::UniqueFd;

// The open folder whose description carries the lock: a second open of the same folder,
// even in this process, is a description of its own and is refused.
class FolderLock::Hold {
public:
    explicit Hold(UniqueFd folder) : folder_(std::move(folder)) {}

private:
    UniqueFd folder_;
};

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
    // Close-on-exec, so that tar, which may outlive us, never keeps the folder locked.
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
