// Attribute word read and write on Linux hosts. Folder from the entry's type; read-only when its owner may
// not write, and written so: clearing it gives the owner the right to write, setting it takes every write
// right away; hidden when the name begins with "." or the stored hidden bit is set; hidden, system and
// archive stored in user.DOSATTRIB, as Samba and Wine keep them, which fails on a file system without
// extended attributes.
#include "win32/FileAttributes.h"

#include "win32/DriveMapping.h"
#include "win32/LastError.h"
#include "win32/posix/HostErrors.h"
#include "win32/posix/HostEntry.h"
#include "win32/posix/HostPath.h"

namespace win32 {

using namespace posix;

DWORD GetFileAttributesW(const WideString& path)
{
    const auto host = WindowsPathToHost(path);
    if (!host) {
        FailForPath(path);
        return InvalidFileAttributes;
    }
    const auto status = LinkStatus(*host);
    if (!status) {
        FailWithErrno(*host);
        return InvalidFileAttributes;
    }
    return AttributesOf(*host, *status, HostBaseName(*host));
}

bool SetFileAttributesW(const WideString& path, DWORD attributes)
{
    const auto host = WindowsPathToHost(path);
    if (!host) return FailForPath(path);
    const auto status = LinkStatus(*host);
    if (!status) return FailWithErrno(*host);

    const std::string_view name = HostBaseName(*host);
    const DWORD stored = attributes & (faHidden | faSysFile | faArchive);
    // A dot name hides its entry already; where that is all that is asked, a volume that keeps
    // no bits is no failure. The bit is still kept where it can be, so that it stays with the
    // entry through a rename, as Windows keeps it.
    const DWORD needsStoring = !name.empty() && name.front() == '.' ? stored & ~faHidden : stored;
    const bool readOnly = (attributes & faReadOnly) != 0;

    if (S_ISLNK(status->st_mode)) {
        // A link has no mode of its own to change and holds no user attributes.
        return (!readOnly && needsStoring == 0) || FailWith(ErrorAccessDenied);
    }
    const mode_t mode = status->st_mode & 07777;
    if (!readOnly && IsReadOnly(*status) && ::chmod(host->c_str(), mode | S_IWUSR) != 0) return FailWithErrno();
    if (stored != StoredAttributes(*host) && !StoreAttributes(*host, stored) && needsStoring != 0) return FailWithErrno();
    if (readOnly && (mode & 0222) != 0 && ::chmod(host->c_str(), mode & ~mode_t{0222}) != 0) return FailWithErrno();
    return true;
}

}  // namespace win32
