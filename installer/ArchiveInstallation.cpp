// ArchiveInstallation: copy, tar and placing of one archive, each step's failure an extraction error.
#include "ArchiveInstallation.h"

#include "ExecuteAndWait.h"
#include "StartingFolder.h"
#include "U_FileUtils.h"
#include "UnpackingFolder.h"

#include "archive/ArchiveMembers.h"
#include "tnt/TntSysUtils.h"
#include "vcl/SysUtils.h"
#include "win32/CodePage.h"
#include "win32/CommandLine.h"
#include "win32/ErrorText.h"
#include "win32/FileAttributes.h"
#include "win32/FileSearch.h"
#include "win32/LastError.h"

#include <utility>

namespace {

// Whether each folder on the way from `base` down through `names` is a real folder, as far
// as it exists, and no link: what an archive unpacked may not lead the run out of the target.
bool NoLinkOnTheWay(WideString path, const std::vector<const char16_t*>& names)
{
    for (const char16_t* name : names) {
        path = WideIncludeTrailingBackslash(path) + name;
        const win32::DWORD attributes = win32::GetFileAttributesW(path);
        if (attributes == win32::InvalidFileAttributes) return true;
        if ((attributes & win32::faReparsePoint) != 0 || (attributes & win32::faDirectory) == 0) return false;
    }
    return true;
}

// Whether `folder` holds an entry named `name` in any case, as Windows would take either for the
// other. The wildcard makes every host's search compare without regard to case.
bool HoldsEntryNamed(const WideString& folder, const WideString& name)
{
    win32::FindHandle search;
    win32::TSearchRec entry;
    for (bool found = win32::FindFirst(folder + name + u"*", win32::faAnyFile, search, entry); found;
         found = win32::FindNext(search, entry)) {
        if (WideSameText(entry.Name, name)) return true;
    }
    return false;
}

ArchiveOutcome Failed(std::string why) { return {false, std::move(why)}; }

}  // namespace

std::vector<const char16_t*> ContentFoldersOf(bool libraryLayout)
{
    std::vector<const char16_t*> folders{u"mx5300alfa", u"services", u"tamborels"};
    if (libraryLayout) folders.push_back(u"designs");
    return folders;
}

WideString ContentFolderOf(bool libraryLayout)
{
    WideString path;
    for (const char16_t* folder : ContentFoldersOf(libraryLayout)) path += WideString(folder) + u"\\";
    return path;
}

std::string TarProgramOf(const std::string& setupFolder) { return setupFolder + "bin\\tar"; }

std::string TarCommandLine(const std::string& setupFolder, const std::string& archive)
{
    return "\"" + TarProgramOf(setupFolder) + "\" xvf " + win32::QuoteArgument(archive);
}

ArchiveInstallation::ArchiveInstallation(std::string setupFolder, FolderPaths target, bool libraryLayout)
    : setupFolder_(std::move(setupFolder)),
      target_(std::move(target)),
      contentFolders_(ContentFoldersOf(libraryLayout)),
      contentFolder_(ContentFolderOf(libraryLayout))
{
}

ArchiveOutcome ArchiveInstallation::Install(const WideString& name) const
{
    const UnpackingFolder unpacking(target_);
    if (!unpacking.Made()) return Failed("no folder to unpack it in could be made in " + target_.text);
    const std::string archive = win32::WideToAnsi(name);
    if (!TFileUtils::CopyOrMove(win32::AnsiToWide(setupFolder_ + archive), unpacking.PathW(), false, false)) {
        return Failed("it could not be copied from " + setupFolder_ + ": " + win32::SystemErrorText(win32::GetLastError()));
    }

    // A tar that failed may have unpacked a part of the pack, or a cut-off file: none of it is placed.
    const auto startingFolder = StartingFolderOf(unpacking.Path());
    if (!startingFolder) return Failed("its unpacking folder lies too deep for tar to be started in");
    archives::ReadNamesInTarAsHere();
    const auto exitCode = ExecuteAndWait(TarCommandLine(setupFolder_, archive), *startingFolder);
    if (!exitCode) {
        return Failed(TarProgramOf(setupFolder_) + " could not be started: " + win32::SystemErrorText(win32::GetLastError()));
    }
    if (*exitCode != 0) return Failed("tar ended with exit code " + std::to_string(*exitCode));

    if (!DirectoryExists(unpacking.Path() + "mx5300alfa")) return Failed("it holds no folder mx5300alfa");
    if (!NoLinkOnTheWay(unpacking.PathW(), contentFolders_)) return Failed("a link or a file stands in its folders");
    const WideString content = unpacking.PathW() + contentFolder_;
    // It would land in the unpacking folder itself, and go with it.
    if (HoldsEntryNamed(content, win32::AnsiToWide(UnpackingFolder::Name))) {
        return Failed(std::string("it holds ") + UnpackingFolder::Name + ", the name of the setup's own unpacking folder");
    }
    if (!TFileUtils::CopyOrMove(content + u"*.*", target_.wide, true, false)) {
        return Failed("its content could not all be moved into " + target_.text);
    }
    return {true, {}};
}
