// BackUpOldContent: JPEG files and "Masks" from the target into the backup folder, older backups kept beside.
#include "OldContentBackup.h"

#include "BackupRoom.h"

#include "tnt/TntClasses.h"
#include "tnt/TntSysUtils.h"
#include "vcl/SysUtils.h"
#include "win32/CodePage.h"
#include "win32/FileSearch.h"
#include "win32/Folders.h"
#include "win32/Threads.h"

#include <cstddef>
#include <vector>

namespace {

// The JPEG files lying directly in `target`. Hidden and system ones count as well: a pack's
// file of the same name would overwrite them just the same.
void CollectOldJpegFiles(const WideString& target, TTntStringList& files)
{
    win32::FindHandle search;
    win32::TSearchRec entry;
    for (bool found = win32::FindFirst(target + u"*.jpg", win32::faArchive | win32::faHidden | win32::faSysFile,
                                       search, entry);
         found; found = win32::FindNext(search, entry)) {
        if ((entry.Attr & win32::faDirectory) == 0) files.Add(target + entry.Name);
    }
}

}  // namespace

OldContentBackup BackUpOldContent(const FolderPaths& target, const FolderPaths& backup)
{
    const WideString& targetW = target.wide;
    const WideString& backupW = backup.wide;

    TTntStringList jpegFiles;
    CollectOldJpegFiles(targetW, jpegFiles);
    // A file that arrived in the backup has left the target: only the others are looked for again.
    std::vector<bool> arrived(static_cast<std::size_t>(jpegFiles.Count()), false);
    if (jpegFiles.Count() > 0 && win32::CreateDirectoryTreeW(backupW)) {
        for (int i = 0; i < jpegFiles.Count(); ++i) {
            arrived[static_cast<std::size_t>(i)] = MoveIntoBackup(jpegFiles[i], backupW + WideExtractFileName(jpegFiles[i]));
        }
    }

    const std::string masks = target.text + "Masks\\";
    const bool hadMasks = DirectoryExists(masks);
    if (hadMasks && win32::CreateDirectoryTreeW(backupW)) {
        win32::Sleep(1000);
        MoveIntoBackup(targetW + u"Masks", backupW + u"Masks");
    }

    OldContentBackup outcome;
    outcome.jpegFiles = jpegFiles.Count();
    for (int i = 0; i < jpegFiles.Count(); ++i) {
        if (!arrived[static_cast<std::size_t>(i)] && WideFileExists(jpegFiles[i])) ++outcome.jpegFilesLeft;
    }
    outcome.hadMasks = hadMasks;
    outcome.masksLeftInTarget = hadMasks && DirectoryExists(masks);
    return outcome;
}
