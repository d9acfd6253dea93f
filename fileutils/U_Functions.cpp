// ClearFileAttributes, CollectFiles and MoveListedFiles.
#include "U_Functions.h"

#include "tnt/TntSysUtils.h"
#include "win32/FileAttributes.h"
#include "win32/FileOperations.h"
#include "win32/FileSearch.h"
#include "win32/Folders.h"

#include <vector>

namespace {

// "X:" or "\\server\share" at the start of `path`; empty for a relative path or a bare name.
WideString DrivePart(const WideString& path)
{
    if (path.size() >= 2 && path[1] == u':') return path.substr(0, 2);
    if (path.rfind(u"\\\\", 0) == 0) {
        const std::size_t server = path.find(u'\\', 2);
        if (server == WideString::npos) return path;
        const std::size_t share = path.find(u'\\', server + 1);
        return path.substr(0, share);
    }
    return {};
}

std::vector<WideString> FolderNames(const WideString& folderPart)
{
    std::vector<WideString> names;
    std::size_t start = 0;
    while (start < folderPart.size()) {
        const std::size_t end = std::min(folderPart.find(u'\\', start), folderPart.size());
        if (end > start) names.push_back(folderPart.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

// `entry` relative to `folder` (which ends in "\"): shared leading folders dropped,
// one "..\" for each folder of `folder` left over. An entry on another drive stays whole.
WideString RelativePath(const WideString& entry, const WideString& folder)
{
    const WideString entryDrive = DrivePart(entry);
    const WideString folderDrive = DrivePart(folder);
    if (!WideSameText(entryDrive, folderDrive)) return entry;

    const std::vector<WideString> entryFolders = FolderNames(WideExtractFilePath(entry).substr(entryDrive.size()));
    const std::vector<WideString> baseFolders = FolderNames(folder.substr(folderDrive.size()));
    std::size_t shared = 0;
    while (shared < entryFolders.size() && shared < baseFolders.size() &&
           WideSameText(entryFolders[shared], baseFolders[shared])) {
        ++shared;
    }
    WideString relative;
    for (std::size_t i = shared; i < baseFolders.size(); ++i) relative += u"..\\";
    for (std::size_t i = shared; i < entryFolders.size(); ++i) relative += entryFolders[i] + u"\\";
    return relative + WideExtractFileName(entry);
}

// CollectFiles' search; true when StopAtFirst found a match.
bool Collect(const WideString& Folder, TTntStringList& List, const WideString& Mask, bool Recurse, bool StopAtFirst,
             bool NamesOnly)
{
    const WideString folder = WideIncludeTrailingBackslash(Folder);
    if (!WideDirectoryExists(folder)) return false;

    win32::FindHandle search;
    win32::TSearchRec entry;
    for (bool found = win32::FindFirst(folder + Mask, win32::faArchive, search, entry); found;
         found = win32::FindNext(search, entry)) {
        if (StopAtFirst) return true;
        if (entry.Name == u"." || entry.Name == u".." || (entry.Attr & win32::faDirectory) != 0) continue;
        List.Add(NamesOnly ? entry.Name : folder + entry.Name);
    }
    win32::FindClose(search);

    if (!Recurse) return false;
    for (bool found = win32::FindFirstFolders(folder + u"*.*", win32::faDirectory, search, entry); found;
         found = win32::FindNext(search, entry)) {
        // A link to a folder is never searched: it could lead anywhere, or in a circle.
        if ((entry.Attr & win32::faDirectory) == 0 || (entry.Attr & win32::faReparsePoint) != 0 ||
            entry.Name == u"." || entry.Name == u"..") {
            continue;
        }
        if (Collect(folder + entry.Name, List, Mask, Recurse, StopAtFirst, false)) return true;
    }
    return false;
}

}  // namespace

bool ClearFileAttributes(const WideString& FileName, int Attributes)
{
    try {
        const win32::DWORD attributes = win32::GetFileAttributesW(FileName);
        if (attributes == win32::InvalidFileAttributes) return false;
        return win32::SetFileAttributesW(FileName, attributes & ~static_cast<win32::DWORD>(Attributes));
    } catch (...) {
        return false;
    }
}

int CollectFiles(const WideString& Folder, TTntStringList* List, const WideString& Mask, bool Recurse,
                 bool StopAtFirst, bool NamesOnly)
{
    if (List == nullptr) return 0;
    try {
        if (Collect(Folder, *List, Mask, Recurse, StopAtFirst, NamesOnly)) return 1;
    } catch (...) {
        // The search ends here; what it found so far stands.
    }
    if (StopAtFirst && !WideDirectoryExists(WideIncludeTrailingBackslash(Folder))) return 0;
    return List->Count();
}

int MoveListedFiles(const WideString& SourceFolder, const WideString& TargetFolder, const TTntStringList* List,
                    bool Replace)
{
    int replaced = 0;
    if (List == nullptr) return replaced;
    try {
        const WideString source = WideIncludeTrailingBackslash(SourceFolder);
        const WideString target = WideIncludeTrailingBackslash(TargetFolder);
        for (int i = 0; i < List->Count(); ++i) {
            const WideString relative = RelativePath(List->Get(i), source);
            if (!win32::CreateDirectoryTreeW(target + WideExtractFilePath(relative))) break;
            const WideString from = source + relative;
            const WideString to = target + relative;
            if (win32::MoveFileW(from, to) || !Replace) continue;
            // The old file gives way only as the new one takes its place, in one rename,
            // so a move that fails again leaves it where it was.
            ClearFileAttributes(to, win32::faReadOnly);
            win32::MoveFileExW(from, to, win32::MovefileReplaceExisting);
            ++replaced;
        }
    } catch (...) {
        // The loop ends here; the files moved so far stay moved.
    }
    return replaced;
}
