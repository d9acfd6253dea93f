// Status and Win32 attribute word of host entries, with the stored bits in user.DOSATTRIB.
#include "win32/posix/HostEntry.h"

#include <sys/xattr.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace win32::posix {
namespace {

// Wine and Samba keep the DOS attribute bits here, as text such as "0x22".
constexpr const char* DosAttributeName = "user.DOSATTRIB";
constexpr DWORD StoredBits = faHidden | faSysFile | faArchive;

}  // namespace

std::optional<struct stat> LinkStatus(const std::string& hostPath)
{
    // A final "/" would make the host look through a link; the entry itself is wanted,
    // and only a folder or a link may be named with one.
    std::string entry = hostPath;
    while (entry.size() > 1 && entry.back() == '/') entry.pop_back();
    struct stat status {};
    if (::lstat(entry.c_str(), &status) != 0) return std::nullopt;
    if (entry.size() != hostPath.size() && !S_ISDIR(status.st_mode) && !S_ISLNK(status.st_mode)) {
        errno = ENOTDIR;  // what the host itself says of a file named so, for the caller's error
        return std::nullopt;
    }
    return status;
}

bool IsReadOnly(const struct stat& status) { return (status.st_mode & S_IWUSR) == 0; }

DWORD StoredAttributes(const std::string& hostPath)
{
    char value[64];
    const ssize_t length = ::lgetxattr(hostPath.c_str(), DosAttributeName, value, sizeof value - 1);
    if (length < 3 || value[0] != '0' || (value[1] != 'x' && value[1] != 'X')) return 0;
    value[length] = '\0';
    return static_cast<DWORD>(std::strtoul(value + 2, nullptr, 16)) & StoredBits;
}

bool StoreAttributes(const std::string& hostPath, DWORD bits)
{
    bits &= StoredBits;
    if (bits == 0) {
        return ::lremovexattr(hostPath.c_str(), DosAttributeName) == 0 || errno == ENODATA;
    }
    char value[16];
    const int length = std::snprintf(value, sizeof value, "0x%x", static_cast<unsigned>(bits));
    return ::lsetxattr(hostPath.c_str(), DosAttributeName, value, static_cast<std::size_t>(length), 0) == 0;
}

DWORD AttributesOf(const std::string& hostPath, const struct stat& status, std::string_view name, Stored stored)
{
    DWORD attributes = 0;
    if (S_ISLNK(status.st_mode)) {
        attributes = faReparsePoint;
        struct stat target {};
        if (::stat(hostPath.c_str(), &target) == 0 && S_ISDIR(target.st_mode)) attributes |= faDirectory;
    } else {
        if (S_ISDIR(status.st_mode)) attributes |= faDirectory;
        if (IsReadOnly(status)) attributes |= faReadOnly;
        if (stored == Stored::Read) attributes |= StoredAttributes(hostPath);
    }
    // "." and ".." name no entry of their own but a folder and its parent: Wine hides neither.
    if (name.starts_with('.') && name != "." && name != "..") attributes |= faHidden;
    return attributes == 0 ? faNormal : attributes;
}

}  // namespace win32::posix
