// FolderView: a folder's listing looked up in upper case, so that two spellings of one name meet as they do on NTFS.
#include "FolderView.h"

#include "MemberNames.h"

#include "win32/FileSearch.h"
#include "win32/LastError.h"

bool FolderView::Entry::IsRealFolder() const
{
    return (attributes & win32::faDirectory) != 0 && (attributes & win32::faReparsePoint) == 0;
}

std::size_t FolderView::UpperCaseHash::operator()(std::u16string_view name) const
{
    // FNV-1a over the upper-case units.
    std::size_t hash = 0xCBF29CE484222325ULL;
    for (const char16_t unit : name) hash = (hash ^ UpperCaseUnit(unit)) * 0x100000001B3ULL;
    return hash;
}

bool FolderView::UpperCaseEqual::operator()(std::u16string_view a, std::u16string_view b) const
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (UpperCaseUnit(a[i]) != UpperCaseUnit(b[i])) return false;
    }
    return true;
}

std::optional<FolderView> FolderView::Read(const WideString& folder)
{
    FolderView view;
    win32::FindHandle search;
    win32::TSearchRec entry;
    bool found = win32::FindFirstKinds(folder + u"*", win32::faAnyFile, search, entry);
    if (!found) return win32::GetLastError() == win32::ErrorFileNotFound ? std::optional(view) : std::nullopt;
    for (; found; found = win32::FindNext(search, entry)) {
        if (entry.Name != u"." && entry.Name != u"..") view.entries_.insert(Entry{std::move(entry.Name), entry.Attr});
    }
    // A view that misses a name would let a step meet it unplanned.
    if (!win32::ListedToTheEnd()) return std::nullopt;
    return view;
}

const FolderView::Entry* FolderView::Find(std::u16string_view name) const
{
    const auto found = entries_.find(name);
    return found == entries_.end() ? nullptr : &*found;
}

void FolderView::Remove(std::u16string_view name)
{
    if (const auto found = entries_.find(name); found != entries_.end()) entries_.erase(found);
}

void FolderView::Add(WideString name, win32::DWORD attributes)
{
    Remove(name);
    entries_.insert(Entry{std::move(name), attributes, true});
}
