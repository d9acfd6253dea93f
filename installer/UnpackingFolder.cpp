// UnpackingFolder: made fresh and hidden in the target, removed with all it holds.
#include "UnpackingFolder.h"

#include "NumberedName.h"
#include "U_FileUtils.h"

#include "tnt/TntSysUtils.h"
#include "win32/CodePage.h"
#include "win32/FileAttributes.h"
#include "win32/FileOperations.h"
#include "win32/FileSearch.h"
#include "win32/Folders.h"

namespace {

// The first folder directly in `folder`, no link; empty when there is none, or when `folder`
// lies too deep for its entries to be named.
WideString FirstSubfolder(const WideString& folder)
{
    win32::FindHandle search;
    win32::TSearchRec entry;
    for (bool found = win32::FindFirstFolders(folder + u"\\*.*", win32::faDirectory | win32::faHidden | win32::faSysFile,
                                              search, entry);
         found; found = win32::FindNext(search, entry)) {
        const bool realFolder =
            (entry.Attr & win32::faDirectory) != 0 && (entry.Attr & win32::faReparsePoint) == 0;
        if (realFolder && entry.Name != u"." && entry.Name != u"..") return folder + u"\\" + entry.Name;
    }
    return {};
}

// Moves the deepest folder that a path still reaches, down the first branch of `top`, up into
// `top` itself. False when that folder lies in `top` already: nothing would be gained.
bool HoistDeepestFolder(const WideString& top)
{
    int depth = 0;
    WideString deepest = top;
    for (WideString next = FirstSubfolder(top); !next.empty(); next = FirstSubfolder(deepest)) {
        deepest = next;
        ++depth;
    }
    if (depth < 2) return false;
    long counter = 1;
    while (win32::GetFileAttributesW(NumberedFileName(top + u"\\up", counter)) != win32::InvalidFileAttributes) ++counter;
    return win32::MoveFileW(deepest, NumberedFileName(top + u"\\up", counter));
}

// Removes `folder` (ending in "\") with all it holds. An archive can make a tree deeper than a
// path can name from here: what stays out of reach is brought up a part at a time, each move
// making it shallower, until every part of it can be named and removed.
void RemoveTree(const WideString& folder)
{
    TFileUtils::DeleteDirectory(folder, true, true, false, true);
    while (WideDirectoryExists(folder) && HoistDeepestFolder(WideExcludeTrailingBackslash(folder))) {
        TFileUtils::DeleteDirectory(folder, true, true, false, true);
    }
}

}  // namespace

WideString UnpackingFolder::PathIn(const FolderPaths& target) { return target.wide + win32::AnsiToWide(Name) + u"\\"; }

UnpackingFolder::UnpackingFolder(const FolderPaths& target) : path_(target.text + Name + "\\"), pathW_(PathIn(target))
{
    // Only the setup makes this folder, so one that is there already was left by a run that
    // was cut short. A file or a link of that name is not ours to remove: then the folder
    // cannot be made.
    const win32::DWORD existing = win32::GetFileAttributesW(WideExcludeTrailingBackslash(pathW_));
    if (existing != win32::InvalidFileAttributes && (existing & win32::faDirectory) != 0 &&
        (existing & win32::faReparsePoint) == 0) {
        RemoveTree(pathW_);
    }
    made_ = win32::CreateDirectoryW(pathW_);
    // The dot hides it on Linux hosts; the attribute on Windows.
    if (made_) win32::SetFileAttributesW(pathW_, win32::faHidden);
}

UnpackingFolder::~UnpackingFolder()
{
    if (!made_) return;
    try {
        RemoveTree(pathW_);
    } catch (...) {
        // An error that passes on may be on its way already: what stays is removed by the next run.
    }
}
