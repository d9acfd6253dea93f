// StepAside and MoveIntoBackup: the backup folder only ever gains names, so no older backup is ever replaced.
#include "BackupRoom.h"

#include "NumberedName.h"
#include "U_Functions.h"

#include "win32/FileAttributes.h"
#include "win32/FileOperations.h"
#include "win32/FileSearch.h"
#include "win32/Folders.h"
#include "win32/LastError.h"

#include <utility>
#include <vector>

namespace {

// How often a name that was made free may be found taken again before a move gives up: another
// program could take it each time.
constexpr int MoveAttempts = 3;

bool Exists(const WideString& path) { return win32::GetFileAttributesW(path) != win32::InvalidFileAttributes; }

// A folder and no link to one: the only entry whose content a merge walks into.
bool IsRealFolder(const WideString& path)
{
    const win32::DWORD attributes = win32::GetFileAttributesW(path);
    return attributes != win32::InvalidFileAttributes && (attributes & win32::faDirectory) != 0 &&
           (attributes & win32::faReparsePoint) == 0;
}

// The names in `folder`, read whole before any of them moves.
std::vector<WideString> NamesIn(const WideString& folder)
{
    std::vector<WideString> names;
    win32::FindHandle search;
    win32::TSearchRec entry;
    for (bool found = win32::FindFirst(folder + u"\\*.*", win32::faAnyFile, search, entry); found;
         found = win32::FindNext(search, entry)) {
        if (entry.Name != u"." && entry.Name != u"..") names.push_back(entry.Name);
    }
    return names;
}

// The failure of the file service that failed last, on `path`.
EntryFailure FailureOn(const WideString& path) { return {path, win32::GetLastError()}; }

// Brings each entry of the folder `source` into the folder `destination`; the emptied source
// goes once all of it arrived, read-only or not.
std::optional<EntryFailure> MergeFolder(const WideString& source, const WideString& destination)
{
    std::optional<EntryFailure> first;
    for (const WideString& name : NamesIn(source)) {
        std::optional<EntryFailure> failure = MoveIntoBackup(source + u"\\" + name, destination + u"\\" + name);
        if (!first) first = std::move(failure);
    }
    if (first) return first;
    if ((win32::GetFileAttributesW(source) & win32::faReadOnly) != 0) ClearFileAttributes(source, win32::faReadOnly);
    if (!win32::RemoveDirectoryW(source)) return FailureOn(source);
    return std::nullopt;
}

// A folder that cannot be renamed to a free name (it is bound for another volume, or something
// in it is held) goes entry by entry into a folder of its own there, which takes its bits as a
// rename would have carried them: what can move moves, and the rest stays where it was.
std::optional<EntryFailure> MoveFolderEntryByEntry(const WideString& source, const WideString& destination)
{
    const win32::DWORD attributes = win32::GetFileAttributesW(source);
    if (!win32::CreateDirectoryW(destination)) return FailureOn(destination);
    std::optional<EntryFailure> failure = MergeFolder(source, destination);
    win32::SetFileAttributesW(destination, attributes);
    return failure;
}

}  // namespace

std::optional<EntryFailure> StepAside(const WideString& path)
{
    // UniqueFileName looks for files alone; a folder or a link may hold a numbered name too. The
    // move itself, which never replaces, asks whether a numbered name is free: only one that is
    // taken sends it on to the next.
    for (long counter = 1;; ++counter) {
        if (win32::MoveFileW(path, NumberedFileName(path, counter))) return std::nullopt;
        const win32::DWORD error = win32::GetLastError();
        // Only a move that happened frees the name. Whatever else made it fail may have left the
        // entry where it is, even where that reads as missing: a holder may refuse its attributes
        // too, and a name too long for the volume is "not found" on some.
        if (error != win32::ErrorAlreadyExists && error != win32::ErrorFileExists) return EntryFailure{path, error};
    }
}

std::optional<EntryFailure> MoveIntoBackup(const WideString& source, const WideString& destination)
{
    // MoveFileW never replaces: each round either arrives or finds out what is in the way.
    std::optional<EntryFailure> failure;
    for (int attempt = 0; attempt < MoveAttempts; ++attempt) {
        if (win32::MoveFileW(source, destination)) return std::nullopt;
        failure = FailureOn(source);
        if (!Exists(source)) return failure;
        if (!Exists(destination)) return IsRealFolder(source) ? MoveFolderEntryByEntry(source, destination) : failure;
        if (IsRealFolder(source) && IsRealFolder(destination)) return MergeFolder(source, destination);
        if (std::optional<EntryFailure> inTheWay = StepAside(destination)) return inTheWay;
    }
    return failure;
}
