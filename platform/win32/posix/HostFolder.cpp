// Reading a host folder whole, with readdir.
#include "win32/posix/HostFolder.h"

#include <dirent.h>

#include <cerrno>
#include <memory>
#include <string_view>

namespace win32::posix {

bool MayBeFolder(unsigned char type) { return type == DT_DIR || type == DT_LNK || type == DT_UNKNOWN; }

std::optional<std::vector<host::ListedEntry>> ReadHostFolder(const std::string& folder)
{
    const std::unique_ptr<DIR, int (*)(DIR*)> stream(::opendir(folder.c_str()), &::closedir);
    if (!stream) return std::nullopt;
    // The entries are counted first, so that the list is made once at its size: grown by doubling,
    // a listing of 100,000 names would hold two copies at once, and half again their memory after.
    std::size_t count = 0;
    while (::readdir(stream.get()) != nullptr) ++count;
    ::rewinddir(stream.get());
    std::vector<host::ListedEntry> entries;
    entries.reserve(count);
    errno = 0;
    while (const dirent* entry = ::readdir(stream.get())) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") entries.push_back({std::string(name), MayBeFolder(entry->d_type), std::nullopt});
    }
    if (errno != 0) return std::nullopt;
    return entries;
}

}  // namespace win32::posix
