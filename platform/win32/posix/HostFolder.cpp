// Reading a host folder whole, with readdir.
#include "win32/posix/HostFolder.h"

#include <dirent.h>

#include <cerrno>
#include <memory>
#include <string_view>

namespace win32::posix {

bool MayBeFolder(const HostFolderEntry& entry)
{
    return entry.type == DT_DIR || entry.type == DT_LNK || entry.type == DT_UNKNOWN;
}

std::optional<std::vector<HostFolderEntry>> ReadHostFolder(const std::string& folder)
{
    const std::unique_ptr<DIR, int (*)(DIR*)> stream(::opendir(folder.c_str()), &::closedir);
    if (!stream) return std::nullopt;
    std::vector<HostFolderEntry> entries;
    errno = 0;
    while (const dirent* entry = ::readdir(stream.get())) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") entries.push_back({std::string(name), entry->d_type});
    }
    if (errno != 0) return std::nullopt;
    return entries;
}

}  // namespace win32::posix
