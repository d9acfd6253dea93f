// Folder searches on POSIX hosts: readdir order, "." and ".." first, Win32 patterns and masks.
#include "win32/FileSearch.h"

#include "win32/DriveMapping.h"
#include "win32/posix/HostEntry.h"
#include "win32/posix/HostPath.h"
#include "win32/posix/Win32Pattern.h"

#include <dirent.h>

#include <string>
#include <vector>

namespace win32 {

using namespace posix;

namespace {

constexpr DWORD SpecialBits = faHidden | faSysFile | faVolumeID | faDirectory;

bool PassesMask(DWORD attributes, DWORD mask) { return (attributes & ~mask & SpecialBits) == 0; }

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// The entry names of a folder, in the order the host delivers them, "." and ".." left out.
// The folder is read whole and closed at once, so a search holds no descriptor while
// its caller works, however deeply searches nest.
std::optional<std::vector<std::string>> ReadFolder(const std::string& hostFolder)
{
    DIR* folder = ::opendir(hostFolder.c_str());
    if (folder == nullptr) return std::nullopt;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    ::closedir(folder);
    return names;
}

}  // namespace

class FindHandle::Search {
public:
    Search(std::string hostFolder, WideString pattern, DWORD mask, std::vector<std::string> names)
        : hostFolder_(std::move(hostFolder)), pattern_(std::move(pattern)), mask_(mask), names_(std::move(names))
    {
    }

    // Moves to the next entry that the pattern and the mask take.
    bool Next(TSearchRec& entry)
    {
        while (position_ < names_.size() + 2) {
            const std::size_t at = position_++;
            if (at < 2) {
                if (Deliver(at == 0 ? u"." : u"..", at == 0 ? hostFolder_ : HostParentPath(hostFolder_), entry))
                    return true;
                continue;
            }
            const std::string& name = names_[at - 2];
            if (Deliver(HostNameToWide(name), JoinHostPath(hostFolder_, name), entry)) return true;
        }
        return false;
    }

private:
    bool Deliver(WideString name, const std::string& hostPath, TSearchRec& entry) const
    {
        if (!MatchesWin32Pattern(pattern_, name)) return false;
        const auto status = LinkStatus(hostPath);
        if (!status) return false;  // gone since the folder was read
        const DWORD attributes = AttributesOf(hostPath, *status, HostBaseName(hostPath));
        if (!PassesMask(attributes, mask_)) return false;
        entry.Name = std::move(name);
        entry.Attr = attributes;
        return true;
    }

    std::string hostFolder_;
    WideString pattern_;
    DWORD mask_;
    std::vector<std::string> names_;
    std::size_t position_ = 0;
};

FindHandle::FindHandle() = default;
FindHandle::FindHandle(FindHandle&&) noexcept = default;
FindHandle& FindHandle::operator=(FindHandle&&) noexcept = default;
FindHandle::~FindHandle() = default;

bool FindFirst(const WideString& pattern, DWORD attributeMask, FindHandle& handle, TSearchRec& entry)
{
    FindClose(handle);
    std::size_t split = pattern.size();
    while (split > 0 && !IsSeparator(pattern[split - 1])) --split;
    const WideString last = pattern.substr(split);
    if (last.empty()) return false;

    if (!HasWildcards(last)) {
        const auto host = WindowsPathToHost(pattern);
        if (!host) return false;
        const auto status = LinkStatus(*host);
        if (!status) return false;
        const DWORD attributes = AttributesOf(*host, *status, HostBaseName(*host));
        if (!PassesMask(attributes, attributeMask)) return false;
        entry.Name = HostNameToWide(HostBaseName(*host));
        entry.Attr = attributes;
        return true;
    }

    const WideString folder = split == 0 ? WideString(u".") : pattern.substr(0, split);
    const auto hostFolder = WindowsPathToHost(folder);
    if (!hostFolder) return false;
    auto names = ReadFolder(*hostFolder);
    if (!names) return false;
    auto search = std::make_unique<FindHandle::Search>(*hostFolder, last, attributeMask, std::move(*names));
    if (!search->Next(entry)) return false;
    handle.search_ = std::move(search);
    return true;
}

bool FindNext(FindHandle& handle, TSearchRec& entry)
{
    return handle.search_ != nullptr && handle.search_->Next(entry);
}

void FindClose(FindHandle& handle) { handle.search_.reset(); }

}  // namespace win32
