// The last-error code on Linux hosts: one per thread, and the Win32 code of each errno value.
#include "win32/LastError.h"

#include "win32/posix/HostErrors.h"
#include "win32/posix/HostPath.h"

#include <sys/stat.h>

#include <cerrno>

namespace win32 {

namespace {

// Failures end up in this thread's own code: the Fail functions turn errno or an unusable path
// into a Win32 code, store it through SetLastError and give false. Nothing here resets it on
// success, so read it only after a call that failed.
thread_local DWORD lastError = ErrorSuccess;

}  // namespace

DWORD GetLastError() { return lastError; }

void SetLastError(DWORD code) { lastError = code; }

}  // namespace win32

namespace win32::posix {

DWORD Win32ErrorOf(int error)
{
    switch (error) {
    case 0: return ErrorSuccess;
    case ENOENT: return ErrorFileNotFound;
    case ENOTDIR: return ErrorPathNotFound;
    case EMFILE:
    case ENFILE: return ErrorTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR: return ErrorAccessDenied;
    case EBADF: return ErrorInvalidHandle;
    case ENOMEM: return ErrorNotEnoughMemory;
    case EXDEV: return ErrorNotSameDevice;
    case EROFS: return ErrorWriteProtect;
    case EBUSY:
    case ETXTBSY:
    // On Linux EWOULDBLOCK equals EAGAIN, so a case of its own would be a duplicate label.
    case EAGAIN: return ErrorSharingViolation;
    case EOPNOTSUPP: return ErrorNotSupported;
    case EEXIST: return ErrorAlreadyExists;
    case EINVAL: return ErrorInvalidParameter;
    case ENOSPC:
    case EDQUOT: return ErrorDiskFull;
    case ENOTEMPTY: return ErrorDirNotEmpty;
    case ENAMETOOLONG: return ErrorFilenameExcedRange;
    case EFBIG: return ErrorFileTooLarge;
    case ELOOP: return ErrorCantResolveFilename;
    default: return ErrorIoDevice;
    }
}

bool FailWith(DWORD code)
{
    SetLastError(code);
    return false;
}

bool FailWithErrno() { return FailWith(Win32ErrorOf(errno)); }

bool FailWithErrno(const std::string& hostPath)
{
    // Judged before the stat below, which may overwrite errno.
    if (errno != ENOENT) return FailWithErrno();
    struct stat folder {};
    // For a missing /a/b/c, /a/b decides; stat follows links, so a link to a folder counts as one.
    const bool folderThere = ::stat(HostParentPath(hostPath).c_str(), &folder) == 0 && S_ISDIR(folder.st_mode);
    return FailWith(folderThere ? ErrorFileNotFound : ErrorPathNotFound);
}

bool FailForPath(const WideString& windowsPath)
{
    if (windowsPath.empty()) return FailWith(ErrorPathNotFound);
    if (windowsPath.starts_with(u"\\\\")) return FailWith(ErrorBadNetPath);
    // Reached by elimination: the path's characters are not looked at again here.
    return FailWith(ErrorInvalidName);
}

}  // namespace win32::posix
