// PrivateArea: made hidden in the target, its folders numbered by archive, removed with all it holds.
#include "PrivateArea.h"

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

bool IsRealFolder(const WideString& path)
{
    const win32::DWORD attributes = win32::GetFileAttributesW(path);
    return attributes != win32::InvalidFileAttributes && (attributes & win32::faDirectory) != 0 &&
           (attributes & win32::faReparsePoint) == 0;
}

}  // namespace

WideString PrivateArea::PathIn(const FolderPaths& target) { return target.wide + win32::AnsiToWide(Name) + u"\\"; }

bool PrivateArea::HoldsJournal(const FolderPaths& target)
{
    return win32::GetFileAttributesW(JournalIn(target)) != win32::InvalidFileAttributes;
}

PrivateArea::PrivateArea(const FolderPaths& target) : target_(target), pathW_(PathIn(target))
{
    made_ = win32::CreateDirectoryW(pathW_);
    // The dot hides it on Linux hosts; the attribute on Windows.
    if (made_) win32::SetFileAttributesW(pathW_, win32::faHidden);
}

PrivateArea::~PrivateArea()
{
    if (!made_ || kept_) return;
    try {
        RemovePrivateArea(pathW_);
    } catch (...) {
        // An error that passes on may be on its way already: what stays is removed by the next run.
    }
}

FolderPaths PrivateArea::StageFolderIn(const FolderPaths& target, std::size_t archive)
{
    const std::string number = std::to_string(archive + 1);
    return {target.text + Name + "\\" + number + "\\", PathIn(target) + win32::AnsiToWide(number) + u"\\"};
}

FolderPaths PrivateArea::StageFolder(std::size_t archive) const { return StageFolderIn(target_, archive); }

bool PrivateArea::MakeStageFolder(std::size_t archive) const { return win32::CreateDirectoryW(StageFolder(archive).wide); }

bool PrivateArea::MakeAsideFolder() const { return win32::CreateDirectoryW(AsideFolder()); }

bool RemovePrivateArea(const WideString& area)
{
    // A link or a file of this name is not ours to remove.
    if (!IsRealFolder(WideExcludeTrailingBackslash(area))) return !WideDirectoryExists(area);
    // The journal goes first, whatever order the folder lists its names in: cut short while the
    // rest goes, the run leaves a stage, never a journal over stages half removed, whose missing
    // entries the next run would take for steps made and undo.
    win32::DeleteFileW(area + u"journal");
    // An archive can make a tree deeper than a path can name from here: what stays out of reach is
    // brought up a part at a time, each move making it shallower, until every part can be removed.
    TFileUtils::DeleteDirectory(area, true, true, false, true);
    while (WideDirectoryExists(area) && HoistDeepestFolder(WideExcludeTrailingBackslash(area))) {
        TFileUtils::DeleteDirectory(area, true, true, false, true);
    }
    return !WideDirectoryExists(area);
}
