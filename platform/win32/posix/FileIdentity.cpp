// GetFileIdentityW on Linux hosts: the device and inode numbers of what the path leads to.
#include "win32/FileIdentity.h"

#include "win32/DriveMapping.h"
#include "win32/common/ReportedIdentity.h"
#include "win32/posix/HostErrors.h"

#include <sys/stat.h>

namespace win32 {

std::optional<FileIdentity> GetFileIdentityW(const WideString& path)
{
    const auto host = WindowsPathToHost(path);
    if (!host) {
        posix::FailForPath(path);
        return std::nullopt;
    }
    struct stat status {};
    if (::stat(host->c_str(), &status) != 0) {
        posix::FailWithErrno(*host);
        return std::nullopt;
    }
    return common::AsReported({static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino), std::nullopt});
}

}  // namespace win32
