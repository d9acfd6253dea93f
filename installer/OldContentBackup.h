// The old content of the target folder moved into the backup folder, before anything new arrives.
#pragma once

#include "EntryFailure.h"
#include "TargetFolder.h"

#include <optional>

struct OldContentBackup {
    int jpegFiles = 0;               // JPEG files that lay directly in the target
    int jpegFilesLeft = 0;           // of them, those still there: they could not be moved
    bool hadMasks = false;           // the target held a "Masks" folder
    bool masksLeftInTarget = false;  // it is still there
    // When something is left: the first entry that could not be moved, and why.
    std::optional<EntryFailure> firstLeft;
    bool HadOldContent() const { return jpegFiles > 0 || hadMasks; }
    // The backup did not complete: something old is still in the way of the new content.
    bool LeftInTarget() const { return jpegFilesLeft > 0 || masksLeftInTarget; }
};

// Moves the JPEG files lying directly in `target` (hidden and system ones too) and its
// "Masks" folder into `backup` (both ending in "\"), pausing a second before
// "Masks". Nothing already in the backup folder is replaced: an older file or folder in
// the way steps aside under a numbered name, and whatever cannot make room stays where
// it is, which the outcome then reports.
OldContentBackup BackUpOldContent(const FolderPaths& target, const FolderPaths& backup);
