// LockFolderW's lock on Linux: flock on a descriptor of the folder itself, which the kernel drops once its owner
// and the programs it started have died.
#include "win32/common/HostFolderLock.h"

#include "win32/DriveMapping.h"
#include "win32/LastError.h"
#include "win32/posix/HeldFolderLocks.h"
#include "win32/posix/HostErrors.h"
#include "win32/posix/UniqueFd.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace win32 {

using posix::UniqueFd;

std::vector<UniqueFd> posix::DuplicateHeldFolderLocks()
{
    std::vector<UniqueFd> copies;
    common::HandEachHeldFolderLock([&](int fd) {
        UniqueFd copy(::fcntl(fd, F_DUPFD_CLOEXEC, 3));
        if (copy.Valid()) copies.push_back(std::move(copy));
        return true;
    });
    return copies;
}

host::LockedFolder::~LockedFolder()
{
    if (handle_) ::close(*handle_);
}

// The open folder's description carries the lock: a second open of the same folder, even in this
// process, is a description of its own and is refused.
std::optional<host::LockedFolder> host::LockFolderOnce(const WideString& path)
{
    const auto host = WindowsPathToHost(path);
    if (!host) {
        posix::FailForPath(path);
        return std::nullopt;
    }
    // Close-on-exec: only the programs that CreateProcessA starts hold it with us, and they end with us.
    UniqueFd folder(::open(host->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.Valid()) {
        if (errno == ENOTDIR) {
            posix::FailWith(ErrorDirectory);
        } else {
            posix::FailWithErrno(*host);
        }
        return std::nullopt;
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
        return std::nullopt;
    }
    return LockedFolder(folder.Release());
}

}  // namespace win32
