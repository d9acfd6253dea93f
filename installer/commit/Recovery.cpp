// RecoverCutShortRun: the journal read and checked, the last step made found on the disk, then the rest made or all undone.
#include "Recovery.h"

#include "Journal.h"
#include "PrivateArea.h"
#include "SetupReport.h"

#include "tnt/TntSysUtils.h"
#include "win32/CodePage.h"
#include "win32/ErrorText.h"
#include "win32/FileAttributes.h"
#include "win32/FileOperations.h"
#include "win32/LastError.h"

namespace {

bool Exists(const WideString& path) { return win32::GetFileAttributesW(path) != win32::InvalidFileAttributes; }

// A folder and no link to one: only the setup makes its private folder so.
bool IsRealFolder(const WideString& path)
{
    const win32::DWORD attributes = win32::GetFileAttributesW(path);
    return attributes != win32::InvalidFileAttributes && (attributes & win32::faDirectory) != 0 &&
           (attributes & win32::faReparsePoint) == 0;
}

// The folder that holds `folder` (ending in "\"), ending in "\", and `folder`'s own name.
WideString ParentOf(const WideString& folder)
{
    const WideString bare = WideExcludeTrailingBackslash(folder);
    return bare.substr(0, bare.find_last_of(u"\\:") + 1);
}

WideString LastNameOf(const WideString& folder)
{
    const WideString bare = WideExcludeTrailingBackslash(folder);
    return bare.substr(bare.find_last_of(u"\\:") + 1);
}

std::string Steps(std::size_t count) { return std::to_string(count) + (count == 1 ? " step" : " steps"); }

Recovery TakeUpCommit(const FolderPaths& target, const FolderPaths& backup)
{
    Recovery recovery;
    const WideString area = PrivateArea::PathIn(target);
    const JournalRead read = ReadJournal(PrivateArea::JournalIn(target), ParentOf(target.wide),
                                         {LastNameOf(target.wide), LastNameOf(backup.wide)});
    if (read.cutShort) {
        recovery.found = Recovery::Found::Stage;
        Report.Note("A run into " + target.text + " was cut short as it wrote its journal, before it changed anything: "
                    "its folder " + win32::WideToAnsi(area) + " goes");
        return recovery;
    }
    if (!read.plan) {
        recovery.problem = "The folder " + win32::WideToAnsi(area) +
                           " holds the journal of an installation that was cut short, and the setup cannot follow it: " +
                           read.problem + ". Nothing was changed. Keep the folder: it may hold files of the installation.";
        Report.Note(recovery.problem);
        return recovery;
    }
    const std::optional<CommitPlan>& plan = read.plan;
    const std::size_t made = StepsShownMade(*plan);
    const bool undoing = Exists(PrivateArea::UndoMarkIn(target));
    Report.Note("An installation into " + target.text + " was cut short " + (undoing ? "while it was undone, " : "") +
                "after " + Steps(made) + " of " + Steps(plan->Size()) + ": it is " +
                (undoing ? "undone" : "finished") + " first");
    Commit commit(*plan, PrivateArea::UndoMarkIn(target), made, Commit::Pauses::Skipped);
    if (undoing) {
        if (const std::optional<EntryFailure> stopped = commit.Undo()) {
            recovery.failure = CommitFailure{*stopped, stopped};
            return recovery;
        }
        recovery.found = Recovery::Found::Undone;
    } else if (std::optional<CommitFailure> failure = commit.MakeThrough(plan->Size())) {
        if (failure->undoFailed) {
            recovery.failure = std::move(failure);
            return recovery;
        }
        Report.Note("It could not be finished, " + Described(failure->failed) + " It was undone instead");
        recovery.found = Recovery::Found::Undone;
    } else {
        recovery.found = Recovery::Found::Finished;
    }
    return recovery;
}

}  // namespace

Recovery RecoverCutShortRun(const FolderPaths& target, const FolderPaths& backup)
{
    const WideString area = PrivateArea::PathIn(target);
    // Whatever else holds the name is no run's: the run cannot make its folder then, and says so.
    if (!IsRealFolder(WideExcludeTrailingBackslash(area))) return {};
    Recovery recovery;
    if (PrivateArea::HoldsJournal(target)) {
        recovery = TakeUpCommit(target, backup);
        if (!recovery.problem.empty() || recovery.failure) return recovery;
    } else {
        recovery.found = Recovery::Found::Stage;
        Report.Note("A run into " + target.text + " was cut short before it changed anything: its folder " +
                    win32::WideToAnsi(area) + " goes");
    }
    // The journal goes first: what is left of the folder after it is a stage, which no later run follows.
    win32::DeleteFileW(PrivateArea::JournalIn(target));
    if (!RemovePrivateArea(area)) {
        recovery.problem = "The setup's folder " + win32::WideToAnsi(area) +
                           ", which a run that was cut short left, cannot be removed: " +
                           win32::SystemErrorText(win32::GetLastError()) + ". Remove it, then start the setup again.";
        Report.Note(recovery.problem);
    }
    return recovery;
}
