// The commit of a staged pack, planned whole against the target as it stands: earlier receipts aside, old content into the backup, the pack into place, its receipt last.
#pragma once

#include "CommitPlan.h"
#include "EntryFailure.h"
#include "TargetFolder.h"

#include "base/WideString.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// What a run staged for its commit, in its private folder: every folder and name wide, folders ending in "\".
struct StagedContent {
    WideString content;      // what the layout places: its entries go into the target
    std::size_t entries = 0; // about how many entries the stage holds, for the plan's room
    WideString aside;        // where what the placement replaces goes, so that an undo can bring it back
    WideString receipt;      // the receipt, written whole
    WideString receiptName;  // the receipt's name in the target; empty where none could be written
};

struct InstallationPlan {
    CommitPlan plan;
    // The steps before the first take the earlier receipts aside; those before the second move the
    // old content into the backup.
    std::size_t receiptsEnd = 0;
    std::size_t backupEnd = 0;
    int jpegFiles = 0;      // JPEG files lying directly in the target, hidden and system ones too
    bool hadMasks = false;  // a "Masks" folder there
    // The user's entries that the commit moves or replaces: a program that holds one would stop the
    // commit halfway, so each is tried first. The renames that move them, by step, and each file
    // and folder inside a folder that goes whole, however deep, with the step that moves the folder.
    std::vector<std::uint32_t> usersSteps;
    struct EntryInside {
        WideString path;
        std::uint32_t step;
    };
    std::vector<EntryInside> usersEntriesInside;
    bool HadOldContent() const { return jpegFiles > 0 || hadMasks; }
};

struct PlannedInstallation {
    std::optional<InstallationPlan> plan;
    // Why the pack cannot be placed in the target as it stands, in words for the user; nothing was changed.
    std::string problem;
};

// Plans the commit of `staged` into `target`, whose backup folder is `backup`. The old content
// goes as the backup has always taken it: the JPEG files lying directly in the target and its
// "Masks" folder, a second's pause before "Masks"; an entry of the backup folder that holds an
// arriving name steps aside under a numbered name, and a folder meets a folder of its name by
// merging into it, so that nothing there is ever replaced. Each entry of the staged content then
// goes into the target: where the target holds its name (in any case, as Windows compares names)
// a folder merges into a folder, and a file or link that holds it goes aside first; a folder where
// the pack places a file, or a file or link where it places a folder, stops the plan, since
// neither could give way without losing what the user keeps there. A backup on another volume
// than the target takes each folder entry by entry (a folder cannot be renamed across volumes).
// Reads the disk; changes nothing.
PlannedInstallation PlanInstallation(const FolderPaths& target, const FolderPaths& backup, const StagedContent& staged);

// The earlier receipts in `target`, by name.
std::vector<WideString> ReceiptsIn(const WideString& target);

// The first of the user's entries that `plan` moves or replaces which a program holds so that it
// cannot move (win32::CanMoveNow), a holder that lets go within the run's waits waited out: the step
// that would move it, and why. None when every one of them can move now.
struct HeldEntry {
    std::size_t step;
    EntryFailure failure;
};
std::optional<HeldEntry> FirstEntryThatCannotMove(const InstallationPlan& plan);
