// GetShortPathNameW on Linux hosts: no volume keeps short aliases, so an existing path is its own short form.
#include "win32/ShortPathName.h"

#include "win32/DriveMapping.h"
#include "win32/posix/HostEntry.h"
#include "win32/posix/HostErrors.h"

namespace win32 {

std::optional<WideString> GetShortPathNameW(const WideString& path)
{
    const auto host = WindowsPathToHost(path);
    if (!host) {
        posix::FailForPath(path);
        return std::nullopt;
    }
    if (!posix::LinkStatus(*host)) {
        posix::FailWithErrno(*host);
        return std::nullopt;
    }
    return path;
}

}  // namespace win32
