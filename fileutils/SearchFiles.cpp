// SplitText and SearchFiles.
#include "U_WFileListBox.h"

#include "tnt/TntSysUtils.h"
#include "vcl/Masks.h"
#include "win32/CodePage.h"
#include "win32/FileSearch.h"
#include "win32/LastError.h"

#include <optional>
#include <vector>

namespace {

// The masks of one search, each read when a name first needs it, so that an
// invalid mask raises just where testing a name with it would.
class MaskList {
public:
    explicit MaskList(const WideString& maskText)
    {
        TTntStringList pieces;
        SplitText(maskText, &pieces, u";");
        for (int i = 0; i < pieces.Count(); ++i) texts_.push_back(win32::WideToAnsi(pieces[i]));
        masks_.resize(texts_.size());
    }

    bool AnyMatches(const std::string& name)
    {
        for (std::size_t i = 0; i < texts_.size(); ++i) {
            if (!masks_[i]) masks_[i].emplace(texts_[i]);
            if (masks_[i]->Matches(name)) return true;
        }
        return false;
    }

private:
    std::vector<std::string> texts_;
    std::vector<std::optional<TMask>> masks_;
};

}  // namespace

void SplitText(const WideString& Text, TTntStrings* List, const WideString& Delimiter)
{
    if (List == nullptr) return;
    List->Clear();
    std::size_t start = 0;
    if (!Delimiter.empty()) {
        for (std::size_t found = Text.find(Delimiter); found != WideString::npos;
             found = Text.find(Delimiter, start)) {
            List->Add(Text.substr(start, found - start));
            start = found + Delimiter.size();
        }
    }
    if (start < Text.size()) List->Add(Text.substr(start));
}

bool SearchFiles(const WideString& Folder, TTntStrings* List, const WideString& MaskText, TSearchFlags Flags)
{
    if (List == nullptr) return false;
    List->Clear();
    if (!WideDirectoryExists(Folder)) return false;

    MaskList masks(MaskText);
    const WideString folder = WideIncludeTrailingBackslash(Folder);
    win32::FindHandle search;
    win32::TSearchRec entry;
    bool found = win32::FindFirst(folder + u"*.*", win32::faAnyFile, search, entry);
    // A drive's root that holds nothing lists nothing, not even "." and "..".
    if (!found) return win32::GetLastError() == win32::ErrorFileNotFound;
    bool whole = true;
    for (; found; found = win32::FindNext(search, entry)) {
        if (entry.Name == u"." || entry.Name == u"..") continue;
        if ((entry.Attr & win32::faDirectory) != 0) {
            // A link to a folder is never searched: it could lead anywhere, or in a circle.
            if ((Flags & sfRecurse) == 0 || (entry.Attr & win32::faReparsePoint) != 0) continue;
            TTntStringList nested;
            whole = SearchFiles(folder + entry.Name, &nested, MaskText, Flags) && whole;
            for (int i = 0; i < nested.Count(); ++i) List->Add(nested[i]);
        } else if (masks.AnyMatches(win32::WideToAnsi(entry.Name))) {
            List->Add((Flags & sfNamesOnly) != 0 ? entry.Name : folder + entry.Name);
        }
    }
    // A listing that stopped short is no search of the folder: what it missed may be anything.
    return whole && win32::ListedToTheEnd();
}
