// InstallPack: the target checked and locked, a run cut short taken up, the pack staged in private, then the commit: the old content into the backup and the pack into place, by renames that are undone when one fails.
#include "PackInstallation.h"

#include "Commit.h"
#include "EntryFailure.h"
#include "HolderWait.h"
#include "InstallationPlan.h"
#include "Journal.h"
#include "LogPlacement.h"
#include "PackReceipt.h"
#include "PackSpace.h"
#include "PackStage.h"
#include "PrivateArea.h"
#include "Recovery.h"
#include "SetupArchives.h"
#include "SetupReport.h"
#include "StartingFolder.h"
#include "TargetFolder.h"

#include "tnt/TntClasses.h"
#include "tnt/TntSysUtils.h"
#include "win32/CodePage.h"
#include "win32/ErrorText.h"
#include "win32/FileOperations.h"
#include "win32/FolderLock.h"
#include "win32/LastError.h"
#include "win32/ProcessHeap.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace {

void NoteArchives(const TTntStringList& archives, const std::string& setupFolder)
{
    std::string names;
    for (int i = 0; i < archives.Count(); ++i) names += (i == 0 ? "" : ", ") + win32::WideToAnsi(archives[i]);
    Report.Note("Archives in " + setupFolder + ": " + (names.empty() ? "none" : names));
}

void NoteBackup(const InstallationPlan& planned, const std::string& backup)
{
    if (planned.jpegFiles > 0) Report.Note("Backed up " + std::to_string(planned.jpegFiles) + " JPEG files to " + backup);
    if (planned.hadMasks) Report.Note("Backed up the folder Masks to " + backup);
    if (!planned.HadOldContent()) Report.Note("No old content to back up");
}

// What would keep tar from starting in the private folder's folders, which exists: they lie too deep.
std::string DepthProblem(const FolderPaths& target, int archives)
{
    // The folder of the last archive, as deep as any: its number and "\" after the private folder
    // ("10\" for the tenth archive lies a character deeper than the ninth's).
    const std::string area = target.text + PrivateArea::Name + "\\";
    if (StartingFolderOf(area, std::to_string(archives).size() + 1)) return {};
    return "The target folder " + target.text + " lies too deep: the setup starts tar in " + area +
           ", and Windows starts no program in a folder whose path is longer than " +
           std::to_string(LongestStartingFolder) + " characters. Choose a target folder with a shorter path.";
}

// The folder that holds `target` and its backup folder, ending in "\": the journal's paths start there.
WideString BaseOf(const FolderPaths& target)
{
    const WideString bare = WideExcludeTrailingBackslash(target.wide);
    return bare.substr(0, bare.find_last_of(u"\\:") + 1);
}

// Where a step of the commit lies: among the earlier receipts going aside, the old content going
// into the backup, or the pack going into place.
enum class CommitPart { Receipts, Backup, Placement };

CommitPart PartOf(std::size_t step, const InstallationPlan& plan)
{
    if (step < plan.receiptsEnd) return CommitPart::Receipts;
    return step < plan.backupEnd ? CommitPart::Backup : CommitPart::Placement;
}

// The first line of what the user is told when an entry stops the commit: an earlier receipt that
// could not go, the old content that could not go into the backup, or the pack that could not be put
// in place.
std::string WhatStops(CommitPart part, const FolderPaths& backup, const std::string& target)
{
    switch (part) {
    case CommitPart::Receipts: return "The receipt of a pack installed before could not be removed from " + target;
    case CommitPart::Backup: return "Old Tamborels could not be moved to " + backup.text;
    case CommitPart::Placement: break;
    }
    return "The pack could not be put in place in " + target;
}

// What the user is told of a target whose commit stopped at a step that could not be undone.
std::string NeitherInstallation(const std::string& target)
{
    return "The folder " + target + " holds neither the old installation nor the new one whole.";
}

// How a run ends whose commit stopped at a step: undone, the target is as it was; not undone, it
// holds part of both installations, and the private folder stays with its journal for the next run.
// `toldBackedUp` names the backup folder where the user was told that the old content went there.
SetupExitCode Stopped(const CommitFailure& failure, const std::string& firstWords, const FolderPaths& target,
                      PrivateArea& area, const std::optional<std::string>& toldBackedUp = std::nullopt)
{
    if (!failure.undoFailed) {
        // Told a moment ago that the old content went into the backup, the user learns that it came back.
        const std::string movedBack = toldBackedUp ? "The old Tamborels were moved back from " + *toldBackedUp + ".\n" : "";
        Report.Message(firstWords + "\n" + Described(failure.failed) + "\n" + movedBack + NothingChanged);
        return SetupExitCode::BackupIncomplete;
    }
    area.Keep();
    Report.Message(firstWords + "\n" + Described(failure.failed) + "\nWhat was already changed could not all be undone: " +
                   Described(*failure.undoFailed) + "\n" + NeitherInstallation(target.text) +
                   " Start the setup again: it finishes or undoes the installation first.");
    return SetupExitCode::Unfinished;
}

// Takes up what a run cut short left in the target. None when the run may go on; otherwise how it ends.
std::optional<SetupExitCode> TakeUpCutShortRun(const FolderPaths& target, const FolderPaths& backup)
{
    const Recovery recovery = RecoverCutShortRun(target, backup);
    if (recovery.failure) {
        Report.Message("An installation into " + target.text + " that was cut short could not be finished or undone: " +
                       Described(recovery.failure->undoFailed.value_or(recovery.failure->failed)) + "\n" +
                       NeitherInstallation(target.text) + " Nothing of this run's pack was installed. Start the "
                       "setup again once the entry is free.");
        return SetupExitCode::Unfinished;
    }
    if (!recovery.problem.empty()) {
        Report.Message(recovery.problem);
        return SetupExitCode::BackupIncomplete;
    }
    return std::nullopt;
}

// Writes the receipt of the staged pack in the private folder, before anything of the user's moves.
// An installation that ends well always leaves it (a detection rule finds the pack by it), so one
// that cannot be written ends the run here, with nothing changed: 112 where the volume ran full.
std::optional<SetupExitCode> StageReceipt(const StagedPack& staged, bool libraryTarget, const PrivateArea& area,
                                          const FolderPaths& target)
{
    const std::string problem = WriteReceipt(area.Receipt(), staged.archives, libraryTarget);
    if (problem.empty()) return std::nullopt;
    constexpr win32::DWORD ErrorHandleDiskFull = 39;
    const win32::DWORD error = win32::GetLastError();
    if (error == win32::ErrorDiskFull || error == ErrorHandleDiskFull) {
        Report.Message(RanFullMessage(target, "the receipt of the pack could not be written") + "\n" + NothingChanged);
        return SetupExitCode::DiskFull;
    }
    Report.Message(problem + ". " + NothingChanged);
    return SetupExitCode::BackupIncomplete;
}

}  // namespace

std::string SetupFolderOf(const std::string& programPath)
{
    const std::size_t cut = programPath.find_last_of("\\:");
    return cut == std::string::npos ? std::string() : programPath.substr(0, cut + 1);
}

SetupExitCode InstallPack(const std::string& target, bool libraryTarget, const std::string& setupFolder,
                          TWinControl* owner, SetupExitCode& ifInterrupted)
{
    // An empty target would name the root of the current drive, and no root has a folder
    // beside it to take the backup.
    const std::optional<std::string> backupText = BackupFolderOf(target);
    Report.Note("Target folder: " + target + (libraryTarget ? " (the designs only)" : " (the whole content)"));
    if (!backupText) {
        Report.Message("Installation directory does not exist!");
        return SetupExitCode::TargetMissing;
    }
    const FolderPaths targetFolder = BothForms(target);
    if (!WideDirectoryExists(targetFolder.wide)) {
        Report.MessageToStarter(MissingTargetMessage(target));
        return SetupExitCode::TargetMissing;
    }
    const FolderPaths backup = BothForms(*backupText);
    Report.Note("Backup folder: " + backup.text);

    // The archives are looked for first, so that without any the target stays as it was.
    std::string unread;
    const std::unique_ptr<TTntStringList> archives = ListSetupArchives(setupFolder, owner, unread);
    if (!archives) {
        Report.Message(unread);
        return SetupExitCode::PackRefused;
    }
    NoteArchives(*archives, setupFolder);
    if (archives->Count() == 0) {
        Report.Message("No Tar files found");
        return SetupExitCode::NoArchives;
    }

    // A second setup on the same target would back up the first one's new files as old ones.
    const win32::FolderLock lock = win32::LockFolderW(targetFolder.wide);
    if (!lock.Held()) {
        const win32::DWORD error = win32::GetLastError();
        if (error == win32::ErrorLockViolation) {
            Report.Message("Another installation into " + target +
                           " is running. Start the setup again once it has finished.");
            return SetupExitCode::AnotherInstallation;
        }
        // Not another setup: waiting would not help, so a tool must not be told to try again.
        Report.Message("The installation folder " + target + " could not be locked for this setup: " +
                       win32::SystemErrorText(error) + ". Nothing was installed.");
        return SetupExitCode::BackupIncomplete;
    }

    // From here on the run changes the disk: a file that another program holds for a moment
    // (a virus scanner, the search indexer) is waited for before an operation gives up.
    const HolderWait waitingOutHolders;

    // A folder typed after the log was made may hold the log among what the run moves.
    if (const auto log = Report.LogFile()) {
        if (const std::string problem = LogPlacementProblem(*log, target); !problem.empty()) {
            Report.Problem(problem);
            return SetupExitCode::StartRefused;
        }
    }

    // A run cut short in this target is finished or undone before anything else.
    if (const std::optional<SetupExitCode> ending = TakeUpCutShortRun(targetFolder, backup)) return *ending;

    PrivateArea area(targetFolder);
    if (!area.Made()) {
        Report.Message("The setup cannot make the folder " + target + PrivateArea::Name +
                       ", in which it unpacks the archives: " + win32::SystemErrorText(win32::GetLastError()) +
                       ". Move or remove whatever has that name, then start the setup again.");
        return SetupExitCode::BackupIncomplete;
    }
    if (const std::string problem = DepthProblem(targetFolder, archives->Count()); !problem.empty()) {
        Report.Message(problem);
        return SetupExitCode::BackupIncomplete;
    }

    // Nothing of the user's moves before the pack is unpacked in private and found to be what the
    // checks read.
    const StagedPack staged = StagePack(*archives, setupFolder, targetFolder, libraryTarget, Report.LogFile(), area);
    if (staged.refusal) {
        // A log that the pack would replace is the start's to mend: whoever started a silent run reads why.
        if (staged.refusal->code == SetupExitCode::StartRefused) {
            Report.MessageToStarter(staged.refusal->message);
        } else {
            Report.Message(staged.refusal->message);
        }
        return staged.refusal->code;
    }
    // The checks' tables and the stage's are gone: their memory goes back before the plan takes its own.
    win32::CompactProcessHeap();
    if (const std::optional<SetupExitCode> ending = StageReceipt(staged, libraryTarget, area, targetFolder)) return *ending;
    const WideString receipt = win32::AnsiToWide(ReceiptNameOf(PackIdentityOf(staged.archives)));
    if (!area.MakeAsideFolder()) {
        Report.Message("The setup cannot make its folder " + win32::WideToAnsi(area.AsideFolder()) + ": " +
                       win32::SystemErrorText(win32::GetLastError()) + ". " + NothingChanged);
        return SetupExitCode::BackupIncomplete;
    }
    PlannedInstallation planned =
        PlanInstallation(targetFolder, backup,
                         {staged.content, staged.entries, area.AsideFolder(), area.Receipt(), receipt});
    if (!planned.plan) {
        Report.Message(planned.problem);
        return SetupExitCode::BackupIncomplete;
    }
    const InstallationPlan& plan = *planned.plan;
    // A file that stays held would stop the commit halfway: each is tried before the first step,
    // with the run's one wait for holders.
    if (const std::optional<HeldEntry> held = FirstEntryThatCannotMove(plan)) {
        Report.Message(WhatStops(PartOf(held->step, plan), backup, target) + "\n" + Described(held->failure) +
                       "\n" + NothingChanged);
        return SetupExitCode::BackupIncomplete;
    }
    if (const std::string problem = WriteJournal(plan.plan, BaseOf(targetFolder), area.Journal()); !problem.empty()) {
        Report.Message(problem + ". " + NothingChanged);
        return SetupExitCode::BackupIncomplete;
    }
    Commit commit(plan.plan, area.UndoMark());
    // From here on an error that escapes the run is undone as it passes: the target is as it was.
    // Where that undo stops at a step, the journal stays for the next run, and the run ends with 4.
    const UndoneUnlessComplete undoneOnTheWayOut(commit, [&] {
        area.Keep();
        ifInterrupted = SetupExitCode::Unfinished;
        Report.Note(NeitherInstallation(target) + " Start the setup again: it finishes or undoes the installation first.");
    });
    for (const auto& [end, part] :
         {std::pair(plan.receiptsEnd, CommitPart::Receipts), std::pair(plan.backupEnd, CommitPart::Backup)}) {
        if (const std::optional<CommitFailure> failure = commit.MakeThrough(end)) {
            return Stopped(*failure, WhatStops(part, backup, target), targetFolder, area);
        }
    }
    NoteBackup(plan, backup.text);
    if (plan.HadOldContent()) Report.Message("Old Tamborels have been copied to " + backup.text);
    if (const std::optional<CommitFailure> failure = commit.MakeThrough(plan.plan.Size())) {
        return Stopped(*failure, WhatStops(CommitPart::Placement, backup, target), targetFolder, area,
                       plan.HadOldContent() ? std::optional(backup.text) : std::nullopt);
    }
    // Whole: what the private folder still holds (the stages, what was replaced) goes with it.
    win32::DeleteFileW(area.Journal());
    ifInterrupted = SetupExitCode::Installed;
    Report.Note("The pack is in place in " + target);
    Report.Message("Installation finished!");
    return SetupExitCode::Installed;
}
