// CanOpenExclusively's one try on Linux: a write lease, granted only to the sole opener, else a scan of /proc;
// links never opened.
#include "win32/common/HostFileServices.h"

#include "win32/DriveMapping.h"
#include "win32/LastError.h"
#include "win32/posix/DescriptorScan.h"
#include "win32/posix/HostErrors.h"
#include "win32/posix/HostEntry.h"
#include "win32/posix/UniqueFd.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>
#include <string_view>

namespace win32 {

namespace posix {
namespace {

using FolderStream = std::unique_ptr<DIR, int (*)(DIR*)>;

FolderStream OpenFolder(const std::string& path) { return FolderStream(::opendir(path.c_str()), &::closedir); }

bool IsNumber(std::string_view text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

bool IsOpenElsewhere(dev_t device, ino_t inode, int ownFd)
{
    const FolderStream processes = OpenFolder("/proc");
    if (!processes) return true;
    const std::string self = std::to_string(::getpid());
    const std::string own = std::to_string(ownFd);
    while (const dirent* process = ::readdir(processes.get())) {
        if (!IsNumber(process->d_name)) continue;
        // A process that ends, or whose table we may not read, holds nothing we could see.
        const FolderStream descriptors = OpenFolder(std::string("/proc/") + process->d_name + "/fd");
        if (!descriptors) continue;
        const bool ours = self == process->d_name;
        while (const dirent* descriptor = ::readdir(descriptors.get())) {
            if (!IsNumber(descriptor->d_name) || (ours && own == descriptor->d_name)) continue;
            struct stat status {};
            if (::fstatat(::dirfd(descriptors.get()), descriptor->d_name, &status, 0) == 0 &&
                status.st_dev == device && status.st_ino == inode)
                return true;
        }
    }
    return false;
}

}  // namespace posix

using namespace posix;

bool host::OpenExclusivelyOnce(const WideString& path)
{
    const auto host = WindowsPathToHost(path);
    if (!host) return FailForPath(path);
    // Checked before the open: as root the open would succeed on a read-only file, and
    // opening a device or a FIFO could have effects of its own. A link is never opened: what
    // it leads to may lie anywhere, and the link itself is held by no one.
    struct stat status {};
    if (::lstat(host->c_str(), &status) != 0) return FailWithErrno(*host);
    if (S_ISLNK(status.st_mode)) return true;
    if (!S_ISREG(status.st_mode) || IsReadOnly(status)) return FailWith(ErrorAccessDenied);

    // O_NONBLOCK: should someone hold a lease, the open fails at once instead of waiting;
    // O_NOFOLLOW: a link put in the file's place since the look above is not followed either.
    const UniqueFd file(::open(host->c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW));
    struct stat opened {};
    if (!file.Valid() || ::fstat(file.Get(), &opened) != 0) return FailWithErrno(*host);
    if (!S_ISREG(opened.st_mode)) return FailWith(ErrorAccessDenied);

    // The kernel grants a write lease only when no other open file, in this process or
    // any other, refers to the file: exactly the sharing that share mode 0 refuses.
    if (::fcntl(file.Get(), F_SETLEASE, F_WRLCK) == 0) {
        ::fcntl(file.Get(), F_SETLEASE, F_UNLCK);
        return true;
    }
    if (errno == EAGAIN || errno == EBUSY) return FailWith(ErrorSharingViolation);
    return !IsOpenElsewhere(opened.st_dev, opened.st_ino, file.Get()) || FailWith(ErrorSharingViolation);
}

}  // namespace win32
