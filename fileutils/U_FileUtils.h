// TFileUtils: the file operations of the setup on wide paths, as class-level operations only.
#pragma once

#include "tnt/TntClasses.h"
#include "base/WideString.h"
#include "win32/LocalTime.h"

#include <memory>
#include <string>
#include <vector>

class TWinControl;

using TDateTime = win32::TDateTime;

class TFileUtils {
public:
    TFileUtils() = delete;

    // Deletes a file, clearing its read-only bit first.
    static bool RemoveFile(const WideString& FileName);

    // Clears the bits of `Attributes` in the file's attribute word.
    static bool DelAttributes(const WideString& FileName, int Attributes);

    // `FileName` when no file of that name exists, else the first free name
    // "<folder>\<name>_NNN<extension>" counting from 001; empty on failure.
    static WideString UniqueFileName(const WideString& FileName);

    // Copies or moves a file into the folder `Target` (under a free numbered
    // name with `UniqueName`), or hands a folder or wildcard pattern to the
    // shell's copy or move. Lets exceptions pass.
    static bool CopyOrMove(const WideString& Source, const WideString& Target, bool Move, bool UniqueName);

    // The bare names of the files in `Folder` that match one of the ";"-separated
    // masks of `Mask`, listed through a hidden TWFileListBox that `Owner` owns and
    // parents for the time of the call. An invalid mask raises EMaskException,
    // with the list box already freed.
    static std::unique_ptr<TTntStringList> ListFilesByMask(const WideString& Folder, const WideString& Mask,
                                                           TWinControl* Owner);

    // True when the file cannot be opened for exclusive reading and writing
    // (also when it does not exist, is a folder or is read-only).
    static bool FileInUse(const WideString& FileName);

    // One of the file's times in local time: `Kind` 0 creation, 1 last write,
    // 2 last access, anything else creation. `Date` is written only on success.
    static bool GetFileDate(const WideString& FileName, int Kind, TDateTime& Date);

    // Empties `Path` file by file, optionally descending into sub-folders and
    // removing the emptied folders; sparing files in use (`IncludeFilesInUse`)
    // and files created after `FileDataUntil` (`CompareDates`). Every entry
    // that is not deleted leaves its trace in the log. A link is removed as a
    // link and never descended into.
    static bool DeleteDirectory(const WideString& Path, bool IncludeSubFolders, TDateTime FileDataUntil,
                                bool RemoveRootFolder, bool IncludeFilesInUse, bool CompareDates);

    // The same with the current time as the date limit.
    static bool DeleteDirectory(const WideString& Path, bool IncludeSubFolders, bool RemoveRootFolder,
                                bool IncludeFilesInUse, bool CompareDates);

    // Hands one line to GlobalLog.
    static void Log(const WideString& Text);

    // Logs "TFileUtils.PrintLogOfStringList", then each line of `List` (8-bit text), if given.
    static void PrintLogOfStringList(const std::vector<std::string>* List);
};
