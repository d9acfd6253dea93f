// DeleteFileW's one try on POSIX hosts: read-only files and folders refuse, links go as links.
#include "win32/common/HostFileServices.h"

#include "win32/DriveMapping.h"
#include "win32/LastError.h"
#include "win32/posix/HostErrors.h"
#include "win32/posix/HostEntry.h"

#include <unistd.h>

namespace win32 {

using namespace posix;

bool host::DeleteFileOnce(const WideString& path)
{
    const auto host = WindowsPathToHost(path);
    if (!host) return FailForPath(path);
    const auto status = LinkStatus(*host);
    if (!status) return FailWithErrno(*host);
    if (S_ISDIR(status->st_mode)) return FailWith(ErrorAccessDenied);
    // A link's own read-only state is not asked. A link whose target is gone fails the stat and
    // goes on to unlink.
    if (S_ISLNK(status->st_mode)) {
        struct stat target {};
        if (::stat(host->c_str(), &target) == 0 && S_ISDIR(target.st_mode)) {
            return FailWith(ErrorAccessDenied);  // RemoveDirectoryW's
        }
    } else if (IsReadOnly(*status)) {
        // unlink asks for write permission on the folder, not on the file, so it could remove a
        // read-only file without complaint.
        return FailWith(ErrorAccessDenied);
    }
    // For a link this removes the link itself, not what it leads to.
    return ::unlink(host->c_str()) == 0 || FailWithErrno(*host);
}

}  // namespace win32
