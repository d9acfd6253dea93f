// The old content of the target folder moved into the backup folder, before anything new arrives.
#pragma once

#include <string>

struct OldContentBackup {
    bool hadOldContent = false;  // the target held JPEG files or a "Masks" folder
    bool leftInTarget = false;   // one of them is still there: the backup did not complete
};

// Moves the JPEG files lying directly in `target` (hidden and system ones too) and its
// "Masks" folder into `backup` (both 8-bit, ending in "\"), pausing a second before
// "Masks". Nothing already in the backup folder is replaced: an older file or folder in
// the way steps aside under a numbered name, and whatever cannot make room stays where
// it is, which `leftInTarget` then reports.
OldContentBackup BackUpOldContent(const std::string& target, const std::string& backup);
