// BackUpOldContent: JPEG files and "Masks" from the target into the backup folder, older backups kept beside.
#include "OldContentBackup.h"

#include "BackupRoom.h"

#include "tnt/TntClasses.h"
#include "tnt/TntSysUtils.h"
#include "win32/CodePage.h"
#include "win32/FileSearch.h"
#include "win32/Folders.h"
#include "win32/LastError.h"
#include "win32/Threads.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace {

// The names of the JPEG files lying directly in `target`. Hidden and system ones count as well:
// a pack's file of the same name would overwrite them just the same.
void CollectOldJpegFiles(const WideString& target, TTntStringList& names)
{
    win32::FindHandle search;
    win32::TSearchRec entry;
    for (bool found = win32::FindFirst(target + u"*.jpg", win32::faArchive | win32::faHidden | win32::faSysFile,
                                       search, entry);
         found; found = win32::FindNext(search, entry)) {
        if ((entry.Attr & win32::faDirectory) == 0) names.Add(entry.Name);
    }
}

// The backup folder, made where it is missing; none when it is there, else why it cannot be.
std::optional<EntryFailure> BackupFolderMade(const WideString& backup)
{
    if (win32::CreateDirectoryTreeW(backup)) return std::nullopt;
    return EntryFailure{backup, win32::GetLastError()};
}

}  // namespace

OldContentBackup BackUpOldContent(const FolderPaths& target, const FolderPaths& backup)
{
    const WideString& targetW = target.wide;
    const WideString& backupW = backup.wide;

    TTntStringList jpegNames;
    CollectOldJpegFiles(targetW, jpegNames);
    // Why each file did not arrive in the backup; a file that arrived has left the target, and
    // only the others are looked for again.
    std::vector<std::optional<EntryFailure>> notMoved(static_cast<std::size_t>(jpegNames.Count()));
    if (jpegNames.Count() > 0) {
        const std::optional<EntryFailure> noFolder = BackupFolderMade(backupW);
        for (int i = 0; i < jpegNames.Count(); ++i) {
            notMoved[static_cast<std::size_t>(i)] =
                noFolder ? noFolder : MoveIntoBackup(targetW + jpegNames[i], backupW + jpegNames[i]);
        }
    }

    const WideString masks = targetW + u"Masks\\";
    const bool hadMasks = WideDirectoryExists(masks);
    std::optional<EntryFailure> masksNotMoved;
    if (hadMasks) {
        masksNotMoved = BackupFolderMade(backupW);
        if (!masksNotMoved) {
            win32::Sleep(1000);
            masksNotMoved = MoveIntoBackup(targetW + u"Masks", backupW + u"Masks");
        }
    }

    OldContentBackup outcome;
    outcome.jpegFiles = jpegNames.Count();
    for (int i = 0; i < jpegNames.Count(); ++i) {
        const std::optional<EntryFailure>& failure = notMoved[static_cast<std::size_t>(i)];
        if (!failure || !WideFileExists(targetW + jpegNames[i])) continue;
        ++outcome.jpegFilesLeft;
        if (!outcome.firstLeft) outcome.firstLeft = failure;
    }
    outcome.hadMasks = hadMasks;
    outcome.masksLeftInTarget = hadMasks && WideDirectoryExists(masks);
    if (outcome.masksLeftInTarget && !outcome.firstLeft) outcome.firstLeft = masksNotMoved;
    return outcome;
}
