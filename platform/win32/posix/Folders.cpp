// Folder creation and removal on POSIX hosts, with the Win32 refusal of read-only folders.
#include "win32/Folders.h"

#include "win32/DriveMapping.h"
#include "win32/posix/HostEntry.h"
#include "win32/posix/HostPath.h"

#include <unistd.h>

#include <cerrno>

namespace win32 {

using namespace posix;

bool CreateDirectoryW(const WideString& path)
{
    const auto host = WindowsPathToHost(path);
    return host && ::mkdir(host->c_str(), 0777) == 0;
}

bool CreateDirectoryTreeW(const WideString& path)
{
    const auto host = WindowsPathToHost(path);
    if (!host) return false;
    struct stat status {};
    if (::stat(host->c_str(), &status) == 0) return S_ISDIR(status.st_mode);
    // Walk down from the root, creating what is missing; an existing folder (or a
    // link to one) is passed through, anything else stops the walk.
    for (std::size_t end = host->find('/', 1);; end = host->find('/', end + 1)) {
        const std::string prefix = host->substr(0, end);
        if (::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) return false;
        if (end == std::string::npos || end + 1 == host->size()) break;
    }
    return ::stat(host->c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool RemoveDirectoryW(const WideString& path)
{
    auto host = WindowsPathToHost(path);
    if (!host) return false;
    // "link\" names the link here, not what it leads to.
    while (host->size() > 1 && host->back() == '/') host->pop_back();
    const auto status = LinkStatus(*host);
    if (!status) return false;
    if (S_ISLNK(status->st_mode)) return ::unlink(host->c_str()) == 0;
    if (!S_ISDIR(status->st_mode) || IsReadOnly(*status)) return false;
    return ::rmdir(host->c_str()) == 0;
}

}  // namespace win32
