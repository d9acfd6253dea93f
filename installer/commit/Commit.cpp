// Commit: each step made, or undone by its reverse, through the file services that wait out short-lived holders.
#include "Commit.h"

#include "HolderWait.h"

#include "win32/FileAttributes.h"
#include "win32/FileOperations.h"
#include "win32/Folders.h"
#include "win32/LastError.h"
#include "win32/OutputFile.h"
#include "win32/Threads.h"

#include <utility>

namespace {

bool Exists(const WideString& path) { return win32::GetFileAttributesW(path) != win32::InvalidFileAttributes; }

// The attributes a folder that goes is made with again: those a folder can be given.
win32::DWORD RestorableAttributes(win32::DWORD attributes)
{
    const win32::DWORD kept = attributes & (win32::faReadOnly | win32::faHidden | win32::faSysFile | win32::faArchive);
    return kept == 0 ? win32::faNormal : kept;
}

bool MakeStep(const CommitPlan& plan, const CommitStep& step, Commit::Pauses pauses)
{
    const WideString entry = plan.EntryOf(step);
    switch (step.kind) {
    case CommitStep::Kind::MakeFolder:
        // Never read-only while entries are still to come into it: Linux would refuse them.
        return win32::CreateDirectoryW(entry) &&
               (step.attributes == 0 ||
                win32::SetFileAttributesW(entry, RestorableAttributes(step.attributes & ~win32::faReadOnly)));
    case CommitStep::Kind::Rename: return win32::MoveFileW(entry, plan.DestinationOf(step));
    case CommitStep::Kind::RemoveFolder:
        // A read-only folder is one that RemoveDirectoryW refuses; the bit comes back with an undo.
        if ((step.attributes & win32::faReadOnly) != 0) {
            win32::SetFileAttributesW(entry, RestorableAttributes(step.attributes & ~win32::faReadOnly));
        }
        return win32::RemoveDirectoryW(entry);
    case CommitStep::Kind::Pause:
        if (pauses == Commit::Pauses::Kept) win32::Sleep(1000);
        return true;
    }
    return false;
}

bool UndoStep(const CommitPlan& plan, const CommitStep& step)
{
    const WideString entry = plan.EntryOf(step);
    switch (step.kind) {
    case CommitStep::Kind::MakeFolder: return win32::RemoveDirectoryW(entry);
    case CommitStep::Kind::Rename: return win32::MoveFileW(plan.DestinationOf(step), entry);
    case CommitStep::Kind::RemoveFolder:
        return win32::CreateDirectoryW(entry) && win32::SetFileAttributesW(entry, RestorableAttributes(step.attributes));
    case CommitStep::Kind::Pause: return true;
    }
    return false;
}

// The entry a step's failure is told by: what it could not make, rename or bring back.
WideString FailedEntryOf(const CommitPlan& plan, const CommitStep& step, bool undoing)
{
    return undoing && step.kind == CommitStep::Kind::Rename ? plan.DestinationOf(step) : plan.EntryOf(step);
}

// Leaves the mark that tells a later run to undo, not to finish, this commit.
void LeaveUndoMark(const WideString& mark)
{
    if (const std::unique_ptr<win32::OutputFile> file = win32::CreateOutputFile(mark)) file->Flush();
}

}  // namespace

Commit::Commit(const CommitPlan& plan, WideString undoMark, std::size_t made, Pauses pauses)
    : plan_(plan), undoMark_(std::move(undoMark)), made_(made), pauses_(pauses)
{
}

UndoneUnlessComplete::~UndoneUnlessComplete()
{
    if (commit_.Complete() || commit_.Made() == 0 || commit_.UndoStopped()) return;
    bool stopped = true;
    try {
        // An error is on its way out: the holders of what goes back are waited for unlogged.
        const QuietHolderWait quiet;
        stopped = commit_.Undo().has_value();
    } catch (...) {
        // What could not go back stays as the journal tells it: the next run takes it up.
    }
    if (!stopped || !whenUndoStops_) return;
    try {
        whenUndoStops_();
    } catch (...) {
        // An error is on its way out already: the journal tells the next run all the same.
    }
}

std::optional<CommitFailure> Commit::MakeThrough(std::size_t end)
{
    for (; made_ < end; ++made_) {
        const CommitStep& step = plan_.Steps()[made_];
        if (MakeStep(plan_, step, pauses_)) continue;
        CommitFailure failure{{FailedEntryOf(plan_, step, false), win32::GetLastError()}, std::nullopt};
        // The failure may have spent the run's waits: what goes back is waited for afresh, since each
        // step left undone leaves the target neither old nor new.
        const HolderWait waitingOutHolders;
        failure.undoFailed = Undo();
        return failure;
    }
    return std::nullopt;
}

std::optional<EntryFailure> Commit::Undo()
{
    if (made_ == 0) return std::nullopt;
    if (!undoing_) {
        LeaveUndoMark(undoMark_);
        undoing_ = true;
    }
    for (; made_ > 0; --made_) {
        const CommitStep& step = plan_.Steps()[made_ - 1];
        if (!UndoStep(plan_, step)) {
            undoStopped_ = true;
            return EntryFailure{FailedEntryOf(plan_, step, true), win32::GetLastError()};
        }
    }
    return std::nullopt;
}

namespace {

bool ShowsMade(const CommitPlan& plan, const CommitStep& step)
{
    const WideString entry = plan.EntryOf(step);
    switch (step.kind) {
    case CommitStep::Kind::MakeFolder: return Exists(entry);
    case CommitStep::Kind::Rename: return !Exists(entry) && Exists(plan.DestinationOf(step));
    case CommitStep::Kind::RemoveFolder: return !Exists(entry);
    case CommitStep::Kind::Pause: return false;
    }
    return false;
}

}  // namespace

std::size_t StepsShownMade(const CommitPlan& plan)
{
    for (std::size_t step = plan.Size(); step > 0; --step) {
        if (ShowsMade(plan, plan.Steps()[step - 1])) return step;
    }
    return 0;
}
