// FolderView: a folder's listing by upper-case name, so that two spellings of one name meet as they do on NTFS.
#include "FolderView.h"

#include "MemberNames.h"

#include "win32/FileSearch.h"
#include "win32/LastError.h"

bool FolderView::Entry::IsRealFolder() const
{
    return (attributes & win32::faDirectory) != 0 && (attributes & win32::faReparsePoint) == 0;
}

std::optional<FolderView> FolderView::Read(const WideString& folder)
{
    FolderView view;
    win32::FindHandle search;
    win32::TSearchRec entry;
    bool found = win32::FindFirst(folder + u"*", win32::faAnyFile, search, entry);
    if (!found && win32::GetLastError() != win32::ErrorFileNotFound) return std::nullopt;
    for (; found; found = win32::FindNext(search, entry)) {
        if (entry.Name != u"." && entry.Name != u"..") view.Add(std::move(entry.Name), entry.Attr);
    }
    return view;
}

const FolderView::Entry* FolderView::Find(std::u16string_view name) const
{
    const auto found = byUpperName_.find(UpperCase(WideString(name)));
    return found == byUpperName_.end() ? nullptr : &found->second;
}

void FolderView::Remove(std::u16string_view name) { byUpperName_.erase(UpperCase(WideString(name))); }

void FolderView::Add(WideString name, win32::DWORD attributes)
{
    WideString upper = UpperCase(name);
    byUpperName_.insert_or_assign(std::move(upper), Entry{std::move(name), attributes});
}
