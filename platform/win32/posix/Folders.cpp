// Folder creation, and the one try of folder removal, on POSIX hosts, with the Win32 refusal of read-only folders.
#include "win32/Folders.h"

#include "win32/DriveMapping.h"
#include "win32/LastError.h"
#include "win32/common/HostFileServices.h"
#include "win32/posix/HostEntry.h"
#include "win32/posix/HostErrors.h"
#include "win32/posix/HostPath.h"

#include <unistd.h>

#include <cerrno>

namespace win32 {

using namespace posix;

bool CreateDirectoryW(const WideString& path)
{
    const auto host = WindowsPathToHost(path);
    if (!host) return FailForPath(path);
    // A missing folder on the way is a path not found.
    return ::mkdir(host->c_str(), 0777) == 0 || (errno == ENOENT ? FailWith(ErrorPathNotFound) : FailWithErrno());
}

bool CreateDirectoryTreeW(const WideString& path)
{
    const auto host = WindowsPathToHost(path);
    if (!host) return FailForPath(path);
    struct stat status {};
    if (::stat(host->c_str(), &status) == 0) return S_ISDIR(status.st_mode) || FailWith(ErrorAlreadyExists);
    // Walk down from the root, creating what is missing; an existing folder (or a
    // link to one) is passed through, anything else stops the walk.
    for (std::size_t end = host->find('/', 1);; end = host->find('/', end + 1)) {
        const std::string prefix = host->substr(0, end);
        if (::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) return FailWithErrno();
        if (end == std::string::npos || end + 1 == host->size()) break;
    }
    if (::stat(host->c_str(), &status) != 0) return FailWithErrno(*host);
    return S_ISDIR(status.st_mode) || FailWith(ErrorAlreadyExists);
}

bool host::RemoveFolderOnce(const WideString& path)
{
    auto host = WindowsPathToHost(path);
    if (!host) return FailForPath(path);
    // "link\" names the link here, not what it leads to.
    while (host->size() > 1 && host->back() == '/') host->pop_back();
    const auto status = LinkStatus(*host);
    if (!status) return FailWithErrno(*host);
    if (S_ISLNK(status->st_mode)) return ::unlink(host->c_str()) == 0 || FailWithErrno();
    if (!S_ISDIR(status->st_mode)) return FailWith(ErrorDirectory);
    if (IsReadOnly(*status)) return FailWith(ErrorAccessDenied);
    return ::rmdir(host->c_str()) == 0 || FailWithErrno();
}

}  // namespace win32
