// CanMoveNow's one try on Linux hosts: no holder keeps a name from being renamed, so only the entry is looked for.
#include "win32/common/HostFileServices.h"

#include "win32/DriveMapping.h"
#include "win32/posix/HostEntry.h"
#include "win32/posix/HostErrors.h"

namespace win32 {

using namespace posix;

bool host::CheckMoveOnce(const WideString& path)
{
    const auto host = WindowsPathToHost(path);
    if (!host) return FailForPath(path);
    return LinkStatus(*host).has_value() || FailWithErrno(*host);
}

}  // namespace win32
