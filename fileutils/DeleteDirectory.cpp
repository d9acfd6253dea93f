// TFileUtils.DeleteDirectory: empties and removes a folder tree, leaving a trace of every entry it keeps.
#include "U_FileUtils.h"

#include "U_LogBase.h"

#include "tnt/TntSysUtils.h"
#include "win32/CodePage.h"
#include "win32/FileAttributes.h"
#include "win32/FileOperations.h"
#include "win32/FileSearch.h"
#include "win32/Folders.h"
#include "win32/HeldFiles.h"

#include <exception>

namespace {

const char16_t* BoolText(bool value) { return value ? u"True" : u"False"; }

bool IsLink(win32::DWORD attributes)
{
    return attributes != win32::InvalidFileAttributes && (attributes & win32::faReparsePoint) != 0;
}

// The lines of the entries on the way, in the 8-bit code page; written out with
// the next entry that is kept. With the log switched off no line could ever be
// written, so none is composed.
class TraceList {
public:
    bool On() const { return GlobalLog->Active; }
    void Add(const WideString& line)
    {
        if (On()) lines_.push_back(win32::WideToAnsi(line));
    }
    void WriteOut()
    {
        TFileUtils::PrintLogOfStringList(&lines_);
        lines_.clear();
    }

private:
    std::vector<std::string> lines_;
};

// FileInUse asked for a trace line alone: at once, as a line is not worth waiting out a holder for.
bool InUseForTrace(const WideString& path)
{
    const win32::HeldFileWaiterScope noWaits(nullptr);
    return TFileUtils::FileInUse(path);
}

}  // namespace

bool TFileUtils::DeleteDirectory(const WideString& Path, bool IncludeSubFolders, bool RemoveRootFolder,
                                 bool IncludeFilesInUse, bool CompareDates)
{
    return DeleteDirectory(Path, IncludeSubFolders, win32::Now(), RemoveRootFolder, IncludeFilesInUse, CompareDates);
}

bool TFileUtils::DeleteDirectory(const WideString& Path, bool IncludeSubFolders, TDateTime FileDataUntil,
                                 bool RemoveRootFolder, bool IncludeFilesInUse, bool CompareDates)
{
    TraceList trace;
    bool result = false;
    if (Path.empty() || Path == u"\\" || !WideDirectoryExists(Path)) return false;

    const WideString folder = WideIncludeTrailingBackslash(Path);
    Log(u"TFileUtils.DeleteDirectory " + folder);

    win32::FindHandle search;
    win32::TSearchRec entry;
    bool inEntry = false;
    bool deleted = false;
    bool relisted = false;
    WideString PathFileName;
    TDateTime AuxDate = 0;

    // Finishes the current entry: a kept entry writes out its block.
    const auto finishEntry = [&] {
        inEntry = false;
        if (!deleted) {
            trace.Add(u"TFileUtils.DeleteDirectory NoCanDeleteFile " + PathFileName);
            trace.WriteOut();
        }
    };

    try {
        // A link given as the folder is never searched: what it leads to is not ours to empty.
        const bool rootIsLink = IsLink(win32::GetFileAttributesW(WideExcludeTrailingBackslash(folder)));
        if (!rootIsLink && win32::FindFirst(folder + u"*.*", win32::faAnyFile, search, entry)) {
            result = true;
            bool more = true;
            while (more) {
                inEntry = true;
                deleted = false;
                PathFileName = folder + entry.Name;
                const bool link = IsLink(entry.Attr);
                // "." and ".." are this folder and its parent, whatever their attributes say (the
                // parent of a folder in a linked target reads as that link): never ours to remove.
                const bool dots = entry.Name == u"." || entry.Name == u"..";
                trace.Add(u"TFileUtils.DeleteDirectory file " + PathFileName);
                if (CompareDates) GetFileDate(PathFileName, 0, AuxDate);

                trace.Add(u"TFileUtils.DeleteDirectory delAtributes ");
                trace.Add(WideString(u"TFileUtils.DeleteDirectory delAtributes ") +
                          BoolText(DelAttributes(PathFileName, win32::faReadOnly)));

                if (!link && !dots && WideDirectoryExists(PathFileName) && IncludeSubFolders) {
                    trace.Add(u"TFileUtils.DeleteDirectory IncludeSubFolders " + PathFileName);
                    const bool nested = DeleteDirectory(PathFileName + u"\\", IncludeSubFolders, RemoveRootFolder,
                                                        IncludeFilesInUse, CompareDates);
                    result = result && nested;
                } else {
                    trace.Add(WideString(u"TFileUtils.DeleteDirectory IncludeFilesInUse ") +
                              BoolText(IncludeFilesInUse));
                }

                if (trace.On()) {
                    const bool inUse = InUseForTrace(PathFileName);
                    trace.Add(WideString(u"TFileUtils.DeleteDirectory FileInUse ") + BoolText(inUse));
                    trace.Add(WideString(u"TFileUtils.DeleteDirectory CompareDates ") + BoolText(CompareDates));
                    trace.Add(WideString(u"TFileUtils.DeleteDirectory ((IncludeFilesInUse and not "
                                         u"FileInUse(PathFileName)) or (not IncludeFilesInUse)) ") +
                              BoolText(IncludeFilesInUse ? !inUse : true));
                    trace.Add(WideString(u"TFileUtils.DeleteDirectory ((compareDates) and (AuxDate<=FileDataUntil)) "
                                         u"or (not compareDates) ") +
                              BoolText(CompareDates ? AuxDate <= FileDataUntil : true));
                }

                // A link goes as a link, whatever it leads to; a folder is never a file.
                const bool removable = !dots && (link || WideFileExists(PathFileName));
                if (removable && (!IncludeFilesInUse || !FileInUse(PathFileName)) &&
                    (!CompareDates || AuxDate <= FileDataUntil)) {
                    trace.Add(u"TFileUtils.DeleteDirectory WideDeletefile " + PathFileName);
                    const bool folderLink = link && (entry.Attr & win32::faDirectory) != 0;
                    deleted = folderLink ? win32::RemoveDirectoryW(PathFileName) : win32::DeleteFileW(PathFileName);
                    result = result && deleted;
                }

                more = win32::FindNext(search, entry);
                finishEntry();
                // A listing that stopped short is read again from the start, once: what is left of
                // the folder is then listed whole, or the removal says that it failed.
                if (!more && !win32::ListedToTheEnd()) {
                    if (!relisted) more = win32::FindFirst(folder + u"*.*", win32::faAnyFile, search, entry);
                    result = result && more;
                    relisted = true;
                }
            }
        }
        win32::FindClose(search);

        if (RemoveRootFolder) {
            Log(u"TFileUtils.DeleteDirectory RemoveRootFolder ");
            const win32::DWORD attributes = win32::GetFileAttributesW(folder);
            if (attributes == win32::InvalidFileAttributes || (attributes & win32::faReadOnly) != 0) {
                const bool cleared = DelAttributes(folder, win32::faReadOnly);
                result = result && cleared;
            }
            const bool removed = win32::RemoveDirectoryW(folder);
            result = result && removed;
        }
        return result;
    } catch (const std::exception& failure) {
        if (inEntry) finishEntry();
        Log(u"EXCEPTION TFileUtils.DeleteDirectory " + win32::AnsiToWide(failure.what()));
        return false;
    }
}
