// Mask search on wide paths: SplitText, SearchFiles and their flags, and the file list box TWFileListBox.
#pragma once

#include "tnt/TntClasses.h"
#include "base/WideString.h"
#include "vcl/TntStdCtrls.h"

#include <cstdint>

using TSearchFlags = std::uint8_t;
inline constexpr TSearchFlags sfNamesOnly = 1;  // add bare names instead of full paths
inline constexpr TSearchFlags sfRecurse = 2;    // search every sub-folder too

// Replaces the items of `List` with the pieces of `Text` between occurrences of
// `Delimiter`; an empty last piece is not added. Does nothing without a list.
void SplitText(const WideString& Text, TTntStrings* List, const WideString& Delimiter);

// Clears `List` and fills it with the files of `Folder` that match one of the
// ";"-separated masks of `MaskText`, hidden and system files included, by full
// path or (sfNamesOnly) by bare name; with sfRecurse also those of every
// sub-folder, hidden ones included, links never followed. True when the folder
// exists and was read to its end, every sub-folder searched too; false also for a
// listing that stopped short, whose list holds what was found before. An invalid
// mask raises EMaskException once the search is closed.
bool SearchFiles(const WideString& Folder, TTntStrings* List, const WideString& MaskText, TSearchFlags Flags);

// A list box of the files in `Directory` that match `Mask` (bare names), or of
// its sub-folders with `FoldersOnly`. It refills itself whenever `Directory`
// is set and whenever `Mask` changes.
class TWFileListBox : public TTntListBox {
public:
    using TTntListBox::TTntListBox;

    const WideString& Mask() const { return mask_; }
    // Stores a mask text that differs from the stored one (case counts) and refills.
    void SetMask(const WideString& value);

    const WideString& Directory() const { return directory_; }
    // Stores the folder with a trailing "\" and refills, also when it is unchanged.
    void SetDirectory(const WideString& value);

    // Lists folders instead of files from the next refill on.
    bool FoldersOnly = false;

    // Clears the box and lists `Directory` again.
    void Refill();

private:
    WideString mask_;
    WideString directory_;
};
