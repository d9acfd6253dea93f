// What a run that was cut short left in the target, taken up by the next run before anything else: its commit finished or undone, its stage removed.
#pragma once

#include "Commit.h"
#include "TargetFolder.h"

#include <optional>
#include <string>

struct Recovery {
    enum class Found {
        Nothing,   // no run was cut short in this target
        Stage,     // a run was cut short before its commit: its private folder is gone now
        Finished,  // a commit was cut short: its remaining steps are made now
        Undone,    // a commit was cut short while it was undone, or could not be finished: it is undone now
    };
    Found found = Found::Nothing;
    // Why nothing could be done: a journal the setup cannot read, or a private folder that
    // cannot be removed. Nothing was changed then.
    std::string problem;
    // Where finishing or undoing stopped at a step: the target holds part of both installations.
    std::optional<CommitFailure> failure;
};

// Takes up what a run cut short left in `target` (its lock held), whose backup folder is
// `backup`: a private folder without a journal is removed; a journal's commit is finished, or
// undone where the journal says it was being undone or a step cannot be made, then the private
// folder goes. Each of it goes to the install log.
Recovery RecoverCutShortRun(const FolderPaths& target, const FolderPaths& backup);
