// CopyFileW's one try on POSIX hosts: a link source is followed, the copy appears whole or not at all.
#include "win32/common/HostFileServices.h"

#include "win32/DriveMapping.h"
#include "win32/LastError.h"
#include "win32/posix/HostErrors.h"
#include "win32/posix/HostCopy.h"
#include "win32/posix/HostEntry.h"
#include "win32/posix/HostPath.h"
#include "win32/posix/UniqueFd.h"

#include <fcntl.h>

#include <cerrno>

namespace win32 {

using namespace posix;

bool host::CopyFileOnce(const WideString& from, const WideString& to, bool failIfExists)
{
    const auto source = WindowsPathToHost(from);
    const auto target = WindowsPathToHost(to);
    if (!source) return FailForPath(from);
    if (!target) return FailForPath(to);

    // The type is checked before the open, so that a FIFO or a device is never opened,
    // and again on the descriptor, in case another entry took the name in between.
    struct stat named {};
    if (::stat(source->c_str(), &named) != 0) return FailWithErrno(*source);
    if (!S_ISREG(named.st_mode)) return FailWith(ErrorAccessDenied);
    const UniqueFd input(::open(source->c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat status {};
    if (!input.Valid() || ::fstat(input.Get(), &status) != 0) return FailWithErrno(*source);
    if (!S_ISREG(status.st_mode)) return FailWith(ErrorAccessDenied);

    if (const auto existing = LinkStatus(*target)) {
        if (failIfExists) return FailWith(ErrorFileExists);
        // Onto itself: Windows finds the file open already, by the copy itself.
        if (existing->st_dev == status.st_dev && existing->st_ino == status.st_ino) {
            return FailWith(ErrorSharingViolation);
        }
        // A link in the way is replaced as a link, never written through, unless it
        // leads to a folder, which Windows would refuse to overwrite.
        const DWORD attributes = AttributesOf(*target, *existing, HostBaseName(*target));
        if ((attributes & (faDirectory | faReadOnly | faHidden)) != 0) return FailWith(ErrorAccessDenied);
    }
    const Placement placement = failIfExists ? Placement::KeepExisting : Placement::ReplaceExisting;
    if (CopyOpenFile(input.Get(), status, *target, placement, false)) return true;
    return errno == EEXIST ? FailWith(ErrorFileExists) : FailWithErrno(*target);
}

}  // namespace win32
