// MoveFileW and MoveFileExW on POSIX hosts: renameat2 without replacing, one rename when replacing.
#include "win32/FileOperations.h"

#include "win32/DriveMapping.h"
#include "win32/posix/HostCopy.h"
#include "win32/posix/HostEntry.h"
#include "win32/posix/HostPath.h"

#include <cerrno>
#include <cstdio>

namespace win32 {

using namespace posix;

bool MoveFileW(const WideString& from, const WideString& to)
{
    const auto source = WindowsPathToHost(from);
    const auto target = WindowsPathToHost(to);
    if (!source || !target) return false;
    if (RenameNoReplace(*source, *target)) return true;
    if (errno != EXDEV) return false;
    const auto status = LinkStatus(*source);
    if (!status || S_ISDIR(status->st_mode)) return false;
    // The kernel reports EXDEV before it looks at `to`: spare a copy that could not be
    // placed. The placement refuses an existing name again, atomically.
    if (LinkStatus(*target)) return false;
    return MoveEntryAcross(*source, *status, *target, Placement::KeepExisting);
}

bool MoveFileExW(const WideString& from, const WideString& to, DWORD flags)
{
    if ((flags & MovefileReplaceExisting) == 0) return MoveFileW(from, to);
    const auto source = WindowsPathToHost(from);
    const auto target = WindowsPathToHost(to);
    if (!source || !target) return false;
    if (const auto existing = LinkStatus(*target)) {
        const DWORD attributes = AttributesOf(*target, *existing, HostBaseName(*target));
        if ((attributes & (faDirectory | faReadOnly)) != 0) return false;
    }
    if (::rename(source->c_str(), target->c_str()) == 0) return true;
    if (errno != EXDEV) return false;
    const auto status = LinkStatus(*source);
    if (!status || S_ISDIR(status->st_mode)) return false;
    return MoveEntryAcross(*source, *status, *target, Placement::ReplaceExisting);
}

}  // namespace win32
