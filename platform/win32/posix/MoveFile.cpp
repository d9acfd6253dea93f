// MoveFileW's and MoveFileExW's one try on POSIX hosts: renameat2 without replacing, one rename when replacing, a
// swap of names when a folder replaces a file.
#include "win32/common/HostFileServices.h"

#include "win32/DriveMapping.h"
#include "win32/LastError.h"
#include "win32/posix/HostErrors.h"
#include "win32/posix/HostCopy.h"
#include "win32/posix/HostEntry.h"
#include "win32/posix/HostPath.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace win32 {

using namespace posix;

namespace {

// Why a rename of `source` to `target` failed: a missing source is not found, as its folder
// decides; a missing folder of the target is a path not found.
bool FailedRename(const std::string& source, const std::string& target)
{
    if (errno != ENOENT) return FailWithErrno(target);
    if (!LinkStatus(source)) return FailWithErrno(source);
    return FailWith(ErrorPathNotFound);
}

bool ExchangeNames(const std::string& one, const std::string& other)
{
    return ::renameat2(AT_FDCWD, one.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE) == 0;
}

// A folder takes a file's place, as Windows lets a replacing move do, while `to` names the old file
// or the new folder at every instant: rename refuses a folder over a file, so the two swap names in
// one step, and only then does the file go from the folder's old name. Where it cannot go, the swap
// is undone. A file system that cannot swap names leaves both as they were: no instant may leave
// `to` naming nothing.
bool FolderReplacesFile(const std::string& folder, const std::string& file)
{
    if (!ExchangeNames(folder, file)) {
        if (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) return FailWith(ErrorNotSupported);
        return FailedRename(folder, file);
    }
    if (::unlink(folder.c_str()) == 0) return true;
    const int error = errno;
    ExchangeNames(folder, file);
    errno = error;
    return FailWithErrno(file);
}

}  // namespace

bool host::MoveFileOnce(const WideString& from, const WideString& to)
{
    const auto source = WindowsPathToHost(from);
    const auto target = WindowsPathToHost(to);
    if (!source) return FailForPath(from);
    if (!target) return FailForPath(to);
    // A name moved onto itself: Windows has nothing to do and succeeds.
    if (*source == *target) return LinkStatus(*source) || FailWithErrno(*source);
    if (RenameNoReplace(*source, *target)) return true;
    if (errno != EXDEV) return FailedRename(*source, *target);
    const auto status = LinkStatus(*source);
    if (!status) return FailWithErrno(*source);
    if (S_ISDIR(status->st_mode)) return FailWith(ErrorNotSameDevice);
    // The kernel reports EXDEV before it looks at `to`: spare a copy that could not be
    // placed. The placement refuses an existing name again, atomically.
    if (LinkStatus(*target)) return FailWith(ErrorAlreadyExists);
    return MoveEntryAcross(*source, *status, *target, Placement::KeepExisting) || FailWithErrno(*target);
}

bool host::ReplaceFileOnce(const WideString& from, const WideString& to)
{
    const auto source = WindowsPathToHost(from);
    const auto target = WindowsPathToHost(to);
    if (!source) return FailForPath(from);
    if (!target) return FailForPath(to);
    if (const auto existing = LinkStatus(*target)) {
        const DWORD attributes = AttributesOf(*target, *existing, HostBaseName(*target));
        if ((attributes & (faDirectory | faReadOnly)) != 0) return FailWith(ErrorAccessDenied);
        const auto moving = LinkStatus(*source);
        if (moving && S_ISDIR(moving->st_mode)) return FolderReplacesFile(*source, *target);
    }
    if (::rename(source->c_str(), target->c_str()) == 0) return true;
    if (errno != EXDEV) return FailedRename(*source, *target);
    const auto status = LinkStatus(*source);
    if (!status) return FailWithErrno(*source);
    if (S_ISDIR(status->st_mode)) return FailWith(ErrorNotSameDevice);
    return MoveEntryAcross(*source, *status, *target, Placement::ReplaceExisting) || FailWithErrno(*target);
}

}  // namespace win32
