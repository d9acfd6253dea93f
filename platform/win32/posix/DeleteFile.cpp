// DeleteFileW on POSIX hosts: read-only files and folders refuse, links go as links.
#include "win32/FileOperations.h"

#include "win32/DriveMapping.h"
#include "win32/posix/HostEntry.h"

#include <unistd.h>

namespace win32 {

using namespace posix;

bool DeleteFileW(const WideString& path)
{
    const auto host = WindowsPathToHost(path);
    if (!host) return false;
    const auto status = LinkStatus(*host);
    if (!status || S_ISDIR(status->st_mode)) return false;
    if (S_ISLNK(status->st_mode)) {
        struct stat target {};
        if (::stat(host->c_str(), &target) == 0 && S_ISDIR(target.st_mode)) return false;  // RemoveDirectoryW's
    } else if (IsReadOnly(*status)) {
        return false;
    }
    return ::unlink(host->c_str()) == 0;
}

}  // namespace win32
