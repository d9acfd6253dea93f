// TFileUtils: file primitives and the link to the log facade.
#include "U_FileUtils.h"

#include "NumberedName.h"
#include "U_Functions.h"
#include "U_LogBase.h"
#include "U_WFileListBox.h"

#include "tnt/TntSysUtils.h"
#include "win32/CodePage.h"
#include "win32/ExclusiveOpen.h"
#include "win32/FileAttributes.h"
#include "win32/FileOperations.h"
#include "win32/FileTimes.h"
#include "win32/LastError.h"
#include "win32/ShellFileOperation.h"

namespace {

// A list of one name for the shell: the name, then two NUL characters.
WideString ShellNameList(const WideString& path)
{
    WideString list = WideExcludeTrailingBackslash(path);
    list.append(2, u'\0');
    return list;
}

}  // namespace

bool TFileUtils::RemoveFile(const WideString& FileName)
{
    try {
        const win32::DWORD attributes = win32::GetFileAttributesW(FileName);
        if (attributes == win32::InvalidFileAttributes) return false;
        if ((attributes & win32::faReadOnly) != 0 && !DelAttributes(FileName, win32::faReadOnly)) return false;
        return win32::DeleteFileW(FileName);
    } catch (...) {
        return false;
    }
}

bool TFileUtils::DelAttributes(const WideString& FileName, int Attributes)
{
    return ClearFileAttributes(FileName, Attributes);
}

WideString TFileUtils::UniqueFileName(const WideString& FileName)
{
    try {
        WideString candidate = FileName;
        for (long counter = 1; WideFileExists(candidate); ++counter) candidate = NumberedFileName(FileName, counter);
        return candidate;
    } catch (...) {
        return {};
    }
}

bool TFileUtils::CopyOrMove(const WideString& Source, const WideString& Target, bool Move, bool UniqueName)
{
    // A failed read has every bit set, the folder bit too: patterns and missing
    // sources go to the shell, which expands the one and refuses the other.
    if ((win32::GetFileAttributesW(Source) & win32::faDirectory) != 0) {
        win32::SHFILEOPSTRUCTW operation;
        operation.wFunc = Move ? win32::FoMove : win32::FoCopy;
        operation.pFrom = ShellNameList(Source);
        operation.pTo = ShellNameList(Target);
        operation.fFlags =
            win32::FofSilent | win32::FofNoConfirmation | win32::FofNoConfirmMkdir | win32::FofNoErrorUi;
        return win32::SHFileOperationW(operation) == 0;
    }

    WideString targetName = WideIncludeTrailingBackslash(Target) + WideExtractFileName(Source);
    if (UniqueName) targetName = UniqueFileName(targetName);
    const bool done = Move ? win32::MoveFileW(Source, targetName) : win32::CopyFileW(Source, targetName, false);
    // A failure is told by the copy's or the move's own error, not by the attribute clearing's.
    const win32::DWORD error = win32::GetLastError();
    DelAttributes(targetName, win32::faReadOnly);
    win32::SetLastError(error);
    return done;
}

std::unique_ptr<TTntStringList> TFileUtils::ListFilesByMask(const WideString& Folder, const WideString& Mask,
                                                            TWinControl* Owner)
{
    // Freed on every way out, an invalid mask's exception included; it leaves its owner then.
    const std::unique_ptr<TWFileListBox> box(CreateOwned<TWFileListBox>(Owner));
    box->SetVisible(false);
    box->SetParent(Owner);
    box->FoldersOnly = false;
    box->SetDirectory(Folder);
    box->SetMask(Mask);

    auto names = std::make_unique<TTntStringList>();
    for (int i = 0; i < box->Items().Count(); ++i) names->Add(box->Items()[i]);
    return names;
}

bool TFileUtils::FileInUse(const WideString& FileName)
{
    try {
        return !win32::CanOpenExclusively(FileName);
    } catch (...) {
        return false;
    }
}

bool TFileUtils::GetFileDate(const WideString& FileName, int Kind, TDateTime& Date)
{
    try {
        win32::FileTimes times;
        if (!win32::GetFileTimesW(FileName, times)) return false;
        Date = Kind == 1 ? times.LastWrite : Kind == 2 ? times.LastAccess : times.Creation;
        return true;
    } catch (...) {
        return false;
    }
}

void TFileUtils::Log(const WideString& Text) { GlobalLog->Log(Text); }

void TFileUtils::PrintLogOfStringList(const std::vector<std::string>* List)
{
    Log(u"TFileUtils.PrintLogOfStringList");
    if (List == nullptr) return;
    for (const std::string& line : *List) Log(win32::AnsiToWide(line));
}
