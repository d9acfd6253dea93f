// ArchiveInstallation: copy, tar and placing of one archive, each step's failure an extraction error.
#include "ArchiveInstallation.h"

#include "HolderWait.h"
#include "StartingFolder.h"
#include "U_FileUtils.h"
#include "UnpackingFolder.h"

#include "archive/ArchiveMembers.h"
#include "tnt/TntSysUtils.h"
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

std::vector<std::string> TarArguments(const std::string& archive) { return {"xvf", archive}; }

std::string TarCommandLine(const std::string& setupFolder, const std::string& archive)
{
    // Appended piece by piece: GCC 12 takes "\"" + std::string for an overlapping copy and warns.
    std::string line = "\"";
    line += TarProgramOf(setupFolder);
    line += "\" xvf ";
    line += win32::QuoteArgument(archive);
    return line;
}

ArchiveInstallation::ArchiveInstallation(std::string setupFolder, FolderPaths target, bool libraryLayout)
    : setupFolder_(std::move(setupFolder)),
      target_(std::move(target)),
      contentFolders_(ContentFoldersOf(libraryLayout)),
      contentFolder_(ContentFolderOf(libraryLayout))
{
}

ArchiveTurn::~ArchiveTurn()
{
    if (finished_) return;
    // Unfinished: tar ends, and is waited for, before its folder goes. Holders are waited out
    // unlogged, as the run's log has said its last.
    const QuietHolderWait quiet;
    tar_.reset();
    unpacking_.reset();
}

std::unique_ptr<ArchiveTurn> ArchiveInstallation::Begin(const std::string& name) const
{
    auto turn = std::make_unique<ArchiveTurn>(name);
    try {
        const UnpackingFolder& unpacking = turn->unpacking_.emplace(target_);
        if (!unpacking.Made()) {
            turn->failure_ = "no folder to unpack it in could be made in " + target_.text;
            return turn;
        }
        if (!TFileUtils::CopyOrMove(win32::AnsiToWide(setupFolder_ + turn->archive_), unpacking.PathW(), false, false)) {
            turn->failure_ = "it could not be copied from " + setupFolder_ + ": " +
                             win32::SystemErrorText(win32::GetLastError());
            return turn;
        }
        const auto startingFolder = StartingFolderOf(unpacking.Path());
        if (!startingFolder) {
            turn->failure_ = "its unpacking folder lies too deep for tar to be started in";
            return turn;
        }
        std::optional<StartedProgram> tar = StartHidden(TarProgramOf(setupFolder_), TarArguments(turn->archive_),
                                                        archives::TarEnvironment(), *startingFolder);
        if (!tar) {
            turn->failure_ = TarProgramOf(setupFolder_) + " could not be started: " +
                             win32::SystemErrorText(win32::GetLastError());
            return turn;
        }
        turn->tar_.emplace(std::move(*tar));
    } catch (...) {
        // Raised again where the turn is finished, as if it had come there.
        turn->error_ = std::current_exception();
    }
    return turn;
}

ArchiveOutcome ArchiveInstallation::Finish(std::unique_ptr<ArchiveTurn> turn) const
{
    // Finished from here on, however it ends: the folder goes with the run's own waits, each logged.
    turn->finished_ = true;
    if (turn->error_) std::rethrow_exception(turn->error_);
    const ArchiveOutcome outcome = turn->failure_.empty() ? Place(*turn) : Failed(turn->failure_);
    // The folder goes before anyone hears how the turn ended.
    turn.reset();
    return outcome;
}

ArchiveOutcome ArchiveInstallation::Place(ArchiveTurn& turn) const
{
    const UnpackingFolder& unpacking = *turn.unpacking_;
    // A tar that failed may have unpacked a part of the pack, or a cut-off file: none of it is placed.
    const win32::DWORD exitCode = turn.tar_->Wait();
    if (exitCode != 0) return Failed("tar ended with exit code " + std::to_string(exitCode));

    if (!WideDirectoryExists(unpacking.PathW() + u"mx5300alfa")) return Failed("it holds no folder mx5300alfa");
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
