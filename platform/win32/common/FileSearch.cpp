// Folder searches on every host: "." and ".." first (but in a drive's root), then the host's listing, Win32
// patterns and masks.
#include "win32/FileSearch.h"

#include "win32/FileAttributes.h"
#include "win32/LastError.h"
#include "win32/common/HostFiles.h"
#include "win32/common/PlantedFailures.h"
#include "win32/common/Win32Pattern.h"

#include <string>
#include <vector>

namespace win32 {

using namespace common;
using host::Path;

namespace {

// What a search tells of an entry's size: a file's content, nothing for a folder or a link.
std::uint64_t SizeOf(const host::EntryStatus& status) { return status.kind == host::Kind::File ? status.size : 0; }

constexpr DWORD SpecialBits = faHidden | faSysFile | faVolumeID | faDirectory;

bool PassesMask(DWORD attributes, DWORD mask) { return (attributes & ~mask & SpecialBits) == 0; }

bool Fail(DWORD code)
{
    SetLastError(code);
    return false;
}

// Whether the folder part of a pattern ("D:\\", "\\", "/") names the root of a drive, where
// Windows lists no "." and "..".
bool IsDriveRoot(std::u16string_view folder)
{
    while (!folder.empty() && (folder.back() == u'\\' || folder.back() == u'/')) folder.remove_suffix(1);
    return folder.empty() || (folder.size() == 2 && folder[1] == u':');
}

}  // namespace

namespace host {

FolderStream::~FolderStream() = default;

}  // namespace host

class FindHandle::Search {
public:
    // A search of the entries `entries`, read whole.
    Search(Path folder, std::u16string_view pattern, DWORD mask, std::vector<host::ListedEntry> entries,
           bool foldersOnly, bool driveRoot)
        : folder_(std::move(folder)),
          pattern_(pattern),
          mask_(mask),
          entries_(std::move(entries)),
          foldersOnly_(foldersOnly),
          position_(driveRoot ? 2 : 0)
    {
    }

    // A search for kinds alone, of the entries `stream` reads one at a time.
    Search(Path folder, std::u16string_view pattern, DWORD mask, std::unique_ptr<host::FolderStream> stream,
           bool driveRoot)
        : folder_(std::move(folder)),
          pattern_(pattern),
          mask_(mask),
          stream_(std::move(stream)),
          foldersOnly_(false),
          position_(driveRoot ? 2 : 0)
    {
    }

    // Moves to the next entry that the pattern and the mask take.
    bool Next(TSearchRec& entry)
    {
        for (;;) {
            if (position_ < 2) {
                if (DeliverDotEntry(position_++, entry)) return true;
                continue;
            }
            std::optional<host::ListedEntry> streamed;
            if (stream_) {
                // The stream tells an end from a folder that cannot be read on.
                streamed = stream_->Next();
                if (!streamed) return false;
            } else if (position_ - 2 >= entries_.size()) {
                return Fail(ErrorNoMoreFiles);
            }
            const host::ListedEntry& listed = stream_ ? *streamed : entries_[position_++ - 2];
            if (foldersOnly_ && !listed.mayBeFolder) continue;
            if (Deliver(host::WindowsNameOf(listed.name), listed, entry)) return true;
        }
    }

private:
    bool Deliver(WideString name, const host::ListedEntry& listed, TSearchRec& entry) const
    {
        if (!pattern_.Matches(name)) return false;
        if (listed.attributes) return Pass(std::move(name), *listed.attributes, listed.size, entry);
        const Path path = host::Join(folder_, listed.name);
        const auto status = host::StatusOf(path);
        if (!status) return false;  // gone since the folder was read
        const DWORD attributes = stream_ ? host::OwnAttributesOf(path, *status) : host::AttributesOf(path, *status);
        return Pass(std::move(name), attributes, SizeOf(*status), entry);
    }

    // "." (`which` 0) and ".." (1) are the listed folder and its real parent, reached through every
    // link on the way, and read as the folders they are: a caller that removes links must never take
    // either for a link, whatever link led the search there.
    bool DeliverDotEntry(std::size_t which, TSearchRec& entry) const
    {
        if (!pattern_.TakesDotEntries()) return false;
        // The host resolves "." and ".." against the real folders, not against the path's text.
        const Path path = host::Join(folder_, Path(which + 1, '.'));
        const auto status = host::StatusOf(path, host::Links::Followed);
        if (!status) return false;
        DWORD attributes = host::AttributesOf(path, *status);
        if ((attributes & faDirectory) == 0) return false;
        // Through every link, a reparse bit left is one that is no link (a cloud folder's): the entry
        // is the folder itself all the same.
        attributes &= ~faReparsePoint;
        return Pass(WideString(which + 1, u'.'), attributes, 0, entry);
    }

    bool Pass(WideString name, DWORD attributes, std::uint64_t size, TSearchRec& entry) const
    {
        if (!PassesMask(attributes, mask_)) return false;
        entry.Name = std::move(name);
        entry.Attr = attributes;
        entry.Size = size;
        return true;
    }

    Path folder_;
    Win32Pattern pattern_;
    DWORD mask_;
    std::vector<host::ListedEntry> entries_;
    // Only for kinds: the entries as the folder gives them, one at a time.
    std::unique_ptr<host::FolderStream> stream_;
    bool foldersOnly_;
    std::size_t position_;  // 0 and 1 stand for "." and "..", which a drive's root lacks
};

FindHandle::FindHandle() = default;
FindHandle::FindHandle(FindHandle&&) noexcept = default;
FindHandle& FindHandle::operator=(FindHandle&&) noexcept = default;
FindHandle::~FindHandle() = default;

namespace {

// Fills `entry` with the first entry found; a folder search that goes on is left in `search`.
bool StartSearch(const WideString& pattern, DWORD attributeMask, bool foldersOnly, bool kindsOnly,
                 std::unique_ptr<FindHandle::Search>& search, TSearchRec& entry)
{
    // Without the stored bits, the mask could not tell a hidden or system entry from another.
    if (kindsOnly && (attributeMask & (faHidden | faSysFile)) != (faHidden | faSysFile)) return Fail(ErrorInvalidParameter);
    const auto [folder, last] = SplitPattern(pattern);
    if (last.empty()) return Fail(ErrorFileNotFound);

    if (!HasWildcards(last)) {
        // One question to the file system for a folder: on Windows it opens nothing.
        const DWORD attributes = GetFileAttributesW(pattern);
        if (attributes == InvalidFileAttributes) return false;
        if (!PassesMask(attributes, attributeMask)) return Fail(ErrorFileNotFound);
        const auto path = host::HostPathOf(pattern);
        if (!path) return false;
        // A file's size takes a second question; a folder or a link has none to give.
        std::optional<host::EntryStatus> status;
        if ((attributes & (faDirectory | faReparsePoint)) == 0) {
            status = host::StatusOf(*path);
            if (!status) return false;  // gone since its attributes were read
        }
        entry.Name = host::WindowsNameOf(host::NameOf(*path));
        entry.Attr = attributes;
        entry.Size = status ? SizeOf(*status) : 0;
        return true;
    }

    const auto path = host::HostPathOf(folder);
    if (!path) return false;
    std::unique_ptr<FindHandle::Search> started;
    if (kindsOnly) {
        // A walk for kinds may meet folders of a million names: they are read as it goes.
        auto stream = host::OpenFolderStream(*path);
        if (!stream) return false;
        started = std::make_unique<FindHandle::Search>(*path, last, attributeMask, std::move(stream), IsDriveRoot(folder));
    } else {
        auto entries = host::ListFolder(*path);
        if (!entries) return false;
        started = std::make_unique<FindHandle::Search>(*path, last, attributeMask, std::move(*entries), foldersOnly,
                                                       IsDriveRoot(folder));
    }
    if (!started->Next(entry)) return Fail(ErrorFileNotFound);
    search = std::move(started);
    return true;
}

}  // namespace

bool FindFirst(const WideString& pattern, DWORD attributeMask, FindHandle& handle, TSearchRec& entry)
{
    FindClose(handle);
    return StartSearch(pattern, attributeMask, false, false, handle.search_, entry);
}

bool FindFirstFolders(const WideString& pattern, DWORD attributeMask, FindHandle& handle, TSearchRec& entry)
{
    FindClose(handle);
    return StartSearch(pattern, attributeMask, true, false, handle.search_, entry);
}

bool FindFirstKinds(const WideString& pattern, DWORD attributeMask, FindHandle& handle, TSearchRec& entry)
{
    FindClose(handle);
    return StartSearch(pattern, attributeMask, false, true, handle.search_, entry);
}

bool FindNext(FindHandle& handle, TSearchRec& entry)
{
    if (handle.search_ == nullptr) return Fail(ErrorInvalidHandle);
    if (const DWORD planted = PlantedFailure(FileService::List); planted != ErrorSuccess) return Fail(planted);
    return handle.search_->Next(entry);
}

bool ListedToTheEnd() { return GetLastError() == ErrorNoMoreFiles; }

void FindClose(FindHandle& handle) { handle.search_.reset(); }

}  // namespace win32
