// A commit: the planned steps made one by one and, when one fails, every step made undone in reverse.
#pragma once

#include "CommitPlan.h"
#include "EntryFailure.h"

#include "base/WideString.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <utility>

// Why a commit stopped: the step that could not be made, and, where the undo could not finish
// either, the step that could not be undone, which leaves the target neither as it was nor as planned.
struct CommitFailure {
    EntryFailure failed;
    std::optional<EntryFailure> undoFailed;
};

// The steps of a plan, made in order. The plan, written to its journal before, lives as long as
// this. What is made stays made when this goes: as after a run that was killed, the journal tells
// the next run. A run that must not leave half of it made holds an UndoneUnlessComplete.
class Commit {
public:
    enum class Pauses { Kept, Skipped };

    // `undoMark` is the file whose presence tells a later run that this commit is being undone.
    // `made` steps are made already (a commit that a run cut short is taken up again); with
    // Pauses::Skipped the one-second pauses of the plan pass at once.
    Commit(const CommitPlan& plan, WideString undoMark, std::size_t made = 0, Pauses pauses = Pauses::Kept);
    Commit(const Commit&) = delete;
    Commit& operator=(const Commit&) = delete;

    // Makes the steps before `end`. None when all of them were made; otherwise why not, every
    // step made undone first (the undo mark left while it runs).
    std::optional<CommitFailure> MakeThrough(std::size_t end);

    // Undoes every step made, the last first, through the waiter the caller set. None when the
    // target is as it was before the first step.
    std::optional<EntryFailure> Undo();

    std::size_t Made() const { return made_; }
    bool Complete() const { return made_ == plan_.Size(); }
    // Whether an undo stopped at a step: what is left stands as the journal tells it.
    bool UndoStopped() const { return undoStopped_; }

private:
    const CommitPlan& plan_;
    WideString undoMark_;
    std::size_t made_;
    Pauses pauses_;
    bool undoing_ = false;
    // An undo that stopped at a step leaves the rest as it stands, for the next run's journal.
    bool undoStopped_ = false;
};

// Undoes `commit` when it goes, unless it was made whole or its undo stopped already: an error that
// escapes the run between the commit's first step and its last leaves the target as it was. Where
// that undo stops at a step (or fails), `whenUndoStops` runs: what is left stands as the journal
// tells it, for the next run.
class UndoneUnlessComplete {
public:
    explicit UndoneUnlessComplete(Commit& commit, std::function<void()> whenUndoStops = {})
        : commit_(commit), whenUndoStops_(std::move(whenUndoStops))
    {
    }
    ~UndoneUnlessComplete();
    UndoneUnlessComplete(const UndoneUnlessComplete&) = delete;
    UndoneUnlessComplete& operator=(const UndoneUnlessComplete&) = delete;

private:
    Commit& commit_;
    std::function<void()> whenUndoStops_;
};

// How many steps of `plan` the disk shows made, the last made step being the last that shows it:
// what a step makes is there, what it renames or removes is not. Read from the last step back,
// since a later step may give a name back that an earlier one took away (a step-aside, then the
// entry that takes its name).
std::size_t StepsShownMade(const CommitPlan& plan);
