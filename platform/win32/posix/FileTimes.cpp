// File times on POSIX hosts: statx birth time for creation, the status change where none is kept.
#include "win32/FileTimes.h"

#include "win32/DriveMapping.h"
#include "win32/LastError.h"
#include "win32/posix/HostErrors.h"
#include "win32/posix/LocalDateTime.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace win32 {

using namespace posix;

bool GetFileTimesW(const WideString& path, FileTimes& times)
{
    const auto host = WindowsPathToHost(path);
    if (!host) return FailForPath(path);
    struct statx status {};
    if (::statx(AT_FDCWD, host->c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &status) != 0)
        return FailWithErrno(*host);
    const auto toDateTime = [](const statx_timestamp& stamp) { return LocalDateTime(stamp.tv_sec, stamp.tv_nsec); };
    times.Creation = toDateTime((status.stx_mask & STATX_BTIME) != 0 ? status.stx_btime : status.stx_ctime);
    times.LastWrite = toDateTime(status.stx_mtime);
    times.LastAccess = toDateTime(status.stx_atime);
    return true;
}

}  // namespace win32
