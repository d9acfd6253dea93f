// StepAside and MakeRoomForTree: older backups move to numbered names, so a later backup never replaces them.
#include "BackupRoom.h"

#include "NumberedName.h"

#include "win32/FileAttributes.h"
#include "win32/FileOperations.h"
#include "win32/FileSearch.h"

namespace {

bool Exists(const WideString& path) { return win32::GetFileAttributesW(path) != win32::InvalidFileAttributes; }

// A folder and no link to one: the only entry whose content a merge walks into.
bool IsRealFolder(const WideString& path)
{
    const win32::DWORD attributes = win32::GetFileAttributesW(path);
    return attributes != win32::InvalidFileAttributes && (attributes & win32::faDirectory) != 0 &&
           (attributes & win32::faReparsePoint) == 0;
}

}  // namespace

bool StepAside(const WideString& path)
{
    if (!Exists(path)) return true;
    // UniqueFileName looks for files alone; a folder or a link may hold a numbered name too.
    long counter = 1;
    while (Exists(NumberedFileName(path, counter))) ++counter;
    return win32::MoveFileW(path, NumberedFileName(path, counter));
}

bool MakeRoomForTree(const WideString& source, const WideString& destination)
{
    if (!Exists(destination)) return true;
    if (!IsRealFolder(source) || !IsRealFolder(destination)) return StepAside(destination);
    bool room = true;
    win32::FindHandle search;
    win32::TSearchRec entry;
    for (bool found = win32::FindFirst(source + u"\\*.*", win32::faAnyFile, search, entry); found;
         found = win32::FindNext(search, entry)) {
        if (entry.Name == u"." || entry.Name == u"..") continue;
        room = MakeRoomForTree(source + u"\\" + entry.Name, destination + u"\\" + entry.Name) && room;
    }
    return room;
}
