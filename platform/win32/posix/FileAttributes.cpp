// Attribute word read and write on POSIX hosts: mode bits for read-only, user.DOSATTRIB for the rest.
#include "win32/FileAttributes.h"

#include "win32/DriveMapping.h"
#include "win32/posix/HostEntry.h"
#include "win32/posix/HostPath.h"

namespace win32 {

using namespace posix;

DWORD GetFileAttributesW(const WideString& path)
{
    const auto host = WindowsPathToHost(path);
    if (!host) return InvalidFileAttributes;
    const auto status = LinkStatus(*host);
    if (!status) return InvalidFileAttributes;
    return AttributesOf(*host, *status, HostBaseName(*host));
}

bool SetFileAttributesW(const WideString& path, DWORD attributes)
{
    const auto host = WindowsPathToHost(path);
    if (!host) return false;
    const auto status = LinkStatus(*host);
    if (!status) return false;

    const std::string_view name = HostBaseName(*host);
    DWORD stored = attributes & (faHidden | faSysFile | faArchive);
    if (!name.empty() && name.front() == '.') stored &= ~faHidden;  // the name already hides it
    const bool readOnly = (attributes & faReadOnly) != 0;

    if (S_ISLNK(status->st_mode)) {
        // A link has no mode of its own to change and holds no user attributes.
        return !readOnly && stored == 0;
    }
    const mode_t mode = status->st_mode & 07777;
    if (!readOnly && IsReadOnly(*status) && ::chmod(host->c_str(), mode | S_IWUSR) != 0) return false;
    if (stored != StoredAttributes(*host) && !StoreAttributes(*host, stored)) return false;
    if (readOnly && (mode & 0222) != 0 && ::chmod(host->c_str(), mode & ~mode_t{0222}) != 0) return false;
    return true;
}

}  // namespace win32
