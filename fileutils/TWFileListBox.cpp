// TWFileListBox: the setters' refill rules and the two listings.
#include "U_WFileListBox.h"

#include "tnt/TntSysUtils.h"
#include "win32/FileSearch.h"

void TWFileListBox::SetMask(const WideString& value)
{
    if (value == mask_) return;
    mask_ = value;
    Refill();
}

void TWFileListBox::SetDirectory(const WideString& value)
{
    directory_ = WideIncludeTrailingBackslash(value);
    Refill();
}

void TWFileListBox::Refill()
{
    Items().Clear();
    if (!FoldersOnly) {
        SearchFiles(directory_, &Items(), mask_, sfNamesOnly);
        return;
    }
    // The folder search leaves hidden and system folders out.
    win32::FindHandle search;
    win32::TSearchRec entry;
    for (bool found = win32::FindFirst(directory_ + u"*.*", win32::faDirectory, search, entry); found;
         found = win32::FindNext(search, entry)) {
        if ((entry.Attr & win32::faDirectory) != 0 && entry.Name != u"." && entry.Name != u"..") {
            Items().Add(entry.Name);
        }
    }
}
