// CanOpenExclusively's one try on Linux: a write lease, granted only to the sole opener, else a scan of /proc;
// links never opened.
#include "win32/common/HostFileServices.h"

#include "win32/DriveMapping.h"
#include "win32/LastError.h"
#include "win32/posix/DescriptorScan.h"
#include "win32/posix/HostErrors.h"
#include "win32/posix/HostEntry.h"
#include "win32/posix/UniqueFd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace win32 {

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
