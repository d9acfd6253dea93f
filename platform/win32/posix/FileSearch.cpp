// Folder searches on POSIX hosts: readdir order, "." and ".." first, Win32 patterns and masks.
#include "win32/FileSearch.h"

#include "win32/DriveMapping.h"
#include "win32/LastError.h"
#include "win32/posix/HostEntry.h"
#include "win32/posix/HostErrors.h"
#include "win32/posix/HostFolder.h"
#include "win32/posix/HostPath.h"
#include "win32/common/Win32Pattern.h"

#include <cerrno>
#include <string>
#include <vector>

namespace win32 {

using namespace posix;
using namespace common;

namespace {

// Only these bits can keep an entry out of a search. Read-only, archive and reparse point are
// absent, so an entry that has them is found whatever the mask says.
constexpr DWORD SpecialBits = faHidden | faSysFile | faVolumeID | faDirectory;

// True when the mask grants each special bit the entry has. With a mask of faDirectory, a plain
// folder passes, but a hidden one leaves faHidden over and is refused; a mask of 0 still takes
// ordinary files.
bool PassesMask(DWORD attributes, DWORD mask) { return (attributes & ~mask & SpecialBits) == 0; }

}  // namespace

// A search over a listing read once, at the start: names added later are not seen, while
// attributes are read afresh as each entry is delivered.
class FindHandle::Search {
public:
    Search(std::string hostFolder, WideString pattern, DWORD mask, std::vector<HostFolderEntry> entries, bool foldersOnly)
        : hostFolder_(std::move(hostFolder)),
          pattern_(std::move(pattern)),
          mask_(mask),
          entries_(std::move(entries)),
          foldersOnly_(foldersOnly)
    {
    }

    // Moves to the next entry that the pattern and the mask take.
    bool Next(TSearchRec& entry)
    {
        // Positions 0 and 1 stand for "." and "..", so listed entry i sits at i + 2: three entries
        // give positions 0 to 4. The position moves on before any test, so a refused entry is not
        // tried again and a finished search stays finished.
        while (position_ < entries_.size() + 2) {
            const std::size_t at = position_++;
            if (at < 2) {
                if (Deliver(at == 0 ? u"." : u"..", at == 0 ? hostFolder_ : HostParentPath(hostFolder_), entry))
                    return true;
                continue;
            }
            const HostFolderEntry& listed = entries_[at - 2];
            // Tested on the listing alone, which spares the skipped entries a status call. Deliver
            // does not itself demand faDirectory.
            if (foldersOnly_ && !MayBeFolder(listed)) continue;
            const std::string& name = listed.name;
            if (Deliver(HostNameToWide(name), JoinHostPath(hostFolder_, name), entry)) return true;
        }
        return false;
    }

private:
    // Writes `entry` only once every test has passed, so a refusal leaves the caller's record as
    // it was. The pattern goes first because it needs no call to the host.
    bool Deliver(WideString name, const std::string& hostPath, TSearchRec& entry) const
    {
        if (!MatchesWin32Pattern(pattern_, name)) return false;
        const auto status = LinkStatus(hostPath);
        if (!status) return false;  // gone since the folder was read
        // A link that leads to a folder gets faDirectory here too, so the mask must grant that bit
        // for it to be found.
        const DWORD attributes = AttributesOf(hostPath, *status, HostBaseName(hostPath));
        if (!PassesMask(attributes, mask_)) return false;
        entry.Name = std::move(name);
        entry.Attr = attributes;
        return true;
    }

    std::string hostFolder_;
    WideString pattern_;
    DWORD mask_;
    std::vector<HostFolderEntry> entries_;
    bool foldersOnly_;
    std::size_t position_ = 0;
};

// Defined here, where Search is complete, because unique_ptr must be able to delete it.
FindHandle::FindHandle() = default;
FindHandle::FindHandle(FindHandle&&) noexcept = default;
FindHandle& FindHandle::operator=(FindHandle&&) noexcept = default;
FindHandle::~FindHandle() = default;

namespace {

// Fills `entry` with the first entry found; a folder search that goes on is left in `search`.
bool StartSearch(const WideString& pattern, DWORD attributeMask, bool foldersOnly,
                 std::unique_ptr<FindHandle::Search>& search, TSearchRec& entry)
{
    const auto [folder, last] = SplitPattern(pattern);
    if (last.empty()) return FailWith(ErrorFileNotFound);

    // A plain name is looked up directly: no Search is made, `foldersOnly` plays no part, and a
    // later FindNext fails with ErrorInvalidHandle.
    if (!HasWildcards(last)) {
        const auto host = WindowsPathToHost(pattern);
        if (!host) return FailForPath(pattern);
        const auto status = LinkStatus(*host);
        if (!status) return FailWithErrno(*host);
        const DWORD attributes = AttributesOf(*host, *status, HostBaseName(*host));
        if (!PassesMask(attributes, attributeMask)) return FailWith(ErrorFileNotFound);
        entry.Name = HostNameToWide(HostBaseName(*host));
        entry.Attr = attributes;
        return true;
    }

    const auto hostFolder = WindowsPathToHost(folder);
    if (!hostFolder) return FailForPath(folder);
    auto entries = ReadHostFolder(*hostFolder);
    // The folder itself missing is a path not found, whatever its parent.
    if (!entries) return errno == ENOENT ? FailWith(ErrorPathNotFound) : FailWithErrno();
    auto started =
        std::make_unique<FindHandle::Search>(*hostFolder, last, attributeMask, std::move(*entries), foldersOnly);
    // Handed over only after a first hit, so a failed start leaves the handle empty.
    if (!started->Next(entry)) return FailWith(ErrorFileNotFound);
    search = std::move(started);
    return true;
}

}  // namespace

bool FindFirst(const WideString& pattern, DWORD attributeMask, FindHandle& handle, TSearchRec& entry)
{
    // StartSearch does not clear `search` when it fails or finds a plain name; without this,
    // FindNext would go on with the previous search.
    FindClose(handle);
    return StartSearch(pattern, attributeMask, false, handle.search_, entry);
}

bool FindFirstFolders(const WideString& pattern, DWORD attributeMask, FindHandle& handle, TSearchRec& entry)
{
    FindClose(handle);
    return StartSearch(pattern, attributeMask, true, handle.search_, entry);
}

bool FindNext(FindHandle& handle, TSearchRec& entry)
{
    if (handle.search_ == nullptr) return FailWith(ErrorInvalidHandle);
    // Once the entries run out, each further call fails the same way and leaves `entry` untouched.
    return handle.search_->Next(entry) || FailWith(ErrorNoMoreFiles);
}

void FindClose(FindHandle& handle) { handle.search_.reset(); }

}  // namespace win32
