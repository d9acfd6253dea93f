// InstallPack: the target checked and locked, the old content into the backup folder, then each archive unpacked
// and placed, each step told to the setup's report.
#include "PackInstallation.h"

#include "ArchiveInstallation.h"
#include "EntryFailure.h"
#include "HolderWait.h"
#include "LogPlacement.h"
#include "OldContentBackup.h"
#include "PackPreflight.h"
#include "PackReceipt.h"
#include "SetupReport.h"
#include "StartingFolder.h"
#include "TargetFolder.h"
#include "U_FileUtils.h"
#include "UnpackingFolder.h"

#include "tnt/TntClasses.h"
#include "tnt/TntSysUtils.h"
#include "win32/CodePage.h"
#include "win32/ErrorText.h"
#include "win32/FolderLock.h"
#include "win32/LastError.h"
#include "win32/ProcessHeap.h"

#include <memory>
#include <optional>
#include <utility>

namespace {

void NoteArchives(const TTntStringList& archives, const std::string& setupFolder)
{
    std::string names;
    for (int i = 0; i < archives.Count(); ++i) names += (i == 0 ? "" : ", ") + win32::WideToAnsi(archives[i]);
    Report.Note("Archives in " + setupFolder + ": " + (names.empty() ? "none" : names));
}

// Each group of old content: how much of it reached the backup folder, and what stayed behind.
void NoteBackup(const OldContentBackup& old, const std::string& backup)
{
    if (old.jpegFiles > 0) {
        Report.Note("Backed up " + std::to_string(old.jpegFiles - old.jpegFilesLeft) + " of " +
                    std::to_string(old.jpegFiles) + " JPEG files to " + backup);
    }
    if (old.hadMasks) {
        Report.Note(std::string(old.masksLeftInTarget ? "Could not back up" : "Backed up") + " the folder Masks to " +
                    backup);
    }
    if (!old.HadOldContent()) Report.Note("No old content to back up");
}

// What the user is told of a backup that left old content in the target: the behaviour's words,
// then the first entry that stayed there and why.
std::string LeftInTargetMessage(const OldContentBackup& old, const std::string& backup)
{
    const std::string message = "Old Tamborels could not be moved to " + backup;
    return old.firstLeft ? message + "\n" + Described(*old.firstLeft) : message;
}

// What would stop the run at its first archive, or nothing: an unpacking folder cannot be made in
// the target, or it lies too deep for tar to be started in. A folder is made, and goes again.
std::string UnpackingProblem(const FolderPaths& target)
{
    const UnpackingFolder trial(target);
    if (!trial.Made()) {
        return "The setup cannot make the folder " + target.text + UnpackingFolder::Name +
               ", in which it unpacks the archives: " + win32::SystemErrorText(win32::GetLastError()) +
               ". Move or remove whatever has that name, then start the setup again.";
    }
    if (!StartingFolderOf(trial.Path())) {
        return "The target folder " + target.text + " lies too deep: the setup starts tar in " + trial.Path() +
               ", and Windows starts no program in a folder whose path is longer than " +
               std::to_string(LongestStartingFolder) + " characters. Choose a target folder with a shorter path.";
    }
    return {};
}

// The turn of the archive `name` (8-bit) begun ahead of the backup, or none when a file that another
// program held for a moment stood in its way: the run's waits for holders, and their lines in the
// log, belong to the turn in its place after the backup, where it is then begun afresh.
std::unique_ptr<ArchiveTurn> BeginAhead(const ArchiveInstallation& installation, const std::string& name)
{
    std::unique_ptr<ArchiveTurn> turn;
    {
        const HoldersNotWaitedFor ahead;
        turn = installation.Begin(name);
        if (!ahead.Met()) return turn;
    }
    return nullptr;
}

// The receipt of a pack that installed whole. Without it the pack is in place all the same: the
// log says so, and that a detection rule that looks for the receipt will offer the pack again.
void LeaveReceipt(const FolderPaths& target, const std::vector<ArchiveFingerprint>& archives, bool libraryTarget)
{
    if (const std::string problem = WriteReceipt(target, archives, libraryTarget); !problem.empty()) {
        Report.Note(problem + ". The pack is installed; a detection rule that looks for its receipt will not find it.");
    }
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
    const std::unique_ptr<TTntStringList> archives =
        TFileUtils::ListFilesByMask(win32::AnsiToWide(setupFolder), u"*.tar", owner);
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
            return SetupExitCode::BadSwitches;
        }
    }

    // Nothing is touched for a pack that could never install: each archive is read whole and its
    // members checked, tar is proven startable and the space the pack needs free.
    const PackPreflight preflight = PreflightPack(*archives, setupFolder, targetFolder, libraryTarget, Report.LogFile());
    if (preflight.refusal) {
        Report.Message(preflight.refusal->message);
        return preflight.refusal->code;
    }

    // Whatever else would stop the run at its first archive is found before anything is moved.
    if (const std::string problem = UnpackingProblem(targetFolder); !problem.empty()) {
        Report.Message(problem);
        return SetupExitCode::BackupIncomplete;
    }

    // From here on the pack in the target is no longer whole: no receipt may say it is.
    if (const std::string problem = RemoveReceipts(targetFolder); !problem.empty()) {
        Report.Message(problem + ". Remove it, then start the setup again. Nothing was installed.");
        return SetupExitCode::BackupIncomplete;
    }

    // tar unpacks the first archive in a process of its own while the old content moves. Its turn
    // is taken up after the backup, and nothing of it is told before.
    const ArchiveInstallation installation(setupFolder, targetFolder, libraryTarget);
    // Each archive by the 8-bit name that the preflight made of it once: the name the run copies and tells.
    std::unique_ptr<ArchiveTurn> firstTurn = BeginAhead(installation, preflight.archives[0].name);

    // Nothing new may arrive while old content is still in the way of it.
    const OldContentBackup old = BackUpOldContent(targetFolder, backup);
    NoteBackup(old, backup.text);
    if (old.LeftInTarget()) {
        // Ended, and its folder gone, before the user hears why nothing is installed.
        firstTurn.reset();
        Report.Message(LeftInTargetMessage(old, backup.text));
        return SetupExitCode::BackupIncomplete;
    }
    if (old.HadOldContent()) Report.Message("Old Tamborels have been copied to " + backup.text);
    // The checks' tables of a large pack's names and the backup's list of old files are gone: their
    // memory goes back before the placement lists what tar unpacks.
    win32::CompactProcessHeap();

    ifInterrupted = SetupExitCode::ArchivesFailed;
    int failed = 0;
    for (const ArchiveFingerprint& archive : preflight.archives) {
        const std::string& name = archive.name;
        const ArchiveOutcome outcome =
            firstTurn ? installation.Finish(std::move(firstTurn)) : installation.Install(name);
        Report.Note("Archive " + name + ": " + (outcome.installed ? "installed" : "not installed, " + outcome.failure));
        if (!outcome.installed) {
            ++failed;
            Report.Message("Error extracting Tar file: " + name);
        }
    }
    if (failed == 0) LeaveReceipt(targetFolder, preflight.archives, libraryTarget);
    Report.Message("Installation finished!");
    return failed == 0 ? SetupExitCode::Installed : SetupExitCode::ArchivesFailed;
}
