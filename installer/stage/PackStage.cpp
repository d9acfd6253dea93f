// StagePack: tar's start and the copies' space proven, each archive copied as it is checked, unpacked, compared, merged.
#include "PackStage.h"

#include "ExecuteAndWait.h"
#include "PackLayout.h"
#include "ExpectedTree.h"
#include "FolderView.h"
#include "LogPlacement.h"
#include "PackMembers.h"
#include "PackSpace.h"
#include "SetupReport.h"
#include "StartingFolder.h"
#include "ThreadedSha256.h"

#include "archive/ArchiveMembers.h"
#include "tnt/TntClasses.h"
#include "vcl/Forms.h"
#include "win32/CodePage.h"
#include "win32/ErrorText.h"
#include "win32/FileAttributes.h"
#include "win32/FileOperations.h"
#include "win32/FileSearch.h"
#include "win32/LastError.h"
#include "win32/OutputFile.h"
#include "win32/Process.h"

#include <chrono>
#include <memory>

namespace {

// How often the windows are served while the archives are read.
constexpr std::chrono::milliseconds ServingInterval{100};

// Handles the windows' messages now and then while the archives are read, so that the progress
// window repaints and its clip plays through a read of many seconds.
class WindowsServed {
public:
    void operator()()
    {
        const auto now = std::chrono::steady_clock::now();
        if (now - last_ < ServingInterval) return;
        last_ = now;
        Application->ProcessMessages();
    }

private:
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

// The refusal of a pack whose archive `archive` places its member `member` where the install log
// `log` is written: the pack's file would replace the run's record of itself.
PackRefusal LogRefusal(const std::string& log, const std::string& archive, const std::string& member)
{
    return {SetupExitCode::StartRefused, "The install log " + log + " lies where the archive " + archive +
                                            " places its member " + member +
                                            ", which would replace it. Give /LOG a file outside the target folder. " +
                                            NothingChanged};
}

// What to do about a tar that the host will not start, by the reason the host gives.
const char* AdviceForTar(win32::DWORD error)
{
    switch (error) {
    case win32::ErrorFileNotFound:
    case win32::ErrorPathNotFound:
        return "It is missing: extract the whole setup folder again, with its bin folder.";
    case win32::ErrorAccessDisabledByPolicy:
    case win32::ErrorSystemIntegrityPolicyViolation:
        return "A policy of this computer blocks it: ask the administrator to allow bin\\tar.exe, or use the "
               "signed build of the setup.";
    case win32::ErrorVirusInfected:
        return "The virus scanner has quarantined it: have it checked and restored, or get a fresh copy of the setup.";
    case win32::ErrorBadExeFormat:
        return "It is not a program this computer can run: get a fresh copy of the setup.";
    default: return "Get a fresh copy of the setup, or ask the administrator why it cannot run.";
    }
}

// Why the setup's tar would not start, in words for the user; empty when it would. It is proven
// with the command line of the first archive, in the target, which exists; tar itself starts in
// the archive's folder, which the stage makes only later.
std::string TarStartProblem(const std::string& setupFolder, const std::string& firstArchive, const FolderPaths& target)
{
    const std::optional<std::string> folder = StartingFolderOf(target.text);
    if (!folder || win32::ProgramWouldStart(TarCommandLine(setupFolder, firstArchive), *folder)) return {};
    const win32::DWORD error = win32::GetLastError();
    return TarProgramOf(setupFolder) + " cannot be started: " + win32::SystemErrorText(error) + ". " + AdviceForTar(error);
}

// The bytes of the file `path`, as its folder lists it; none when it is not there.
std::optional<std::uint64_t> SizeOf(const WideString& path)
{
    win32::FindHandle search;
    win32::TSearchRec entry;
    if (!win32::FindFirst(path, win32::faAnyFile, search, entry)) return std::nullopt;
    return entry.Size;
}

// Whether `error` says that the volume ran full: no bytes, or no room for another entry, left.
bool IsFullVolume(win32::DWORD error)
{
    constexpr win32::DWORD ErrorHandleDiskFull = 39;
    return error == win32::ErrorDiskFull || error == ErrorHandleDiskFull;
}

// One archive read for the checks while each block read is written into its copy: the copy holds
// exactly the bytes the checks passed, whatever becomes of the archive beside the program.
class CheckedCopy : public archives::MemberReader {
public:
    CheckedCopy(std::unique_ptr<win32::OutputFile> copy, const WideString& stage, const WideString& contentFolder,
                const WideString& copyName, const WideString& logMember, WindowsServed& serve)
        : copy_(std::move(copy)), members_(stage, contentFolder, copyName, logMember), serve_(serve)
    {
    }

    bool Header(const archives::Member& member) override
    {
        contentBytes_ += BytesOnDisk(member);
        if (!members_.Add(member)) return false;
        const std::uint32_t linkTarget =
            member.kind == archives::MemberKind::HardLink ? members_.NumberOf(member.linkTarget) : FolderNames::Top;
        tree_.Add(member, members_.LastNumber(), linkTarget, members_.NameCount());
        return true;
    }
    void FileBytes(const std::uint8_t* bytes, std::size_t size) override
    {
        hash_.Add(bytes, size);
        if (copied_ && !copy_->Write(std::string_view(reinterpret_cast<const char*>(bytes), size))) {
            copied_ = false;
            copyError_ = win32::GetLastError();
        }
    }
    void Progress() override { serve_(); }

    // Why the archive cannot be staged, once it was read; empty when it can.
    std::string Problem(const archives::ArchiveRead& read)
    {
        copy_.reset();
        if (!read.problem.empty()) return read.problem;
        if (std::string problem = members_.Problem(); !problem.empty()) return problem;
        if (!copied_) return "it could not be copied into the target: " + win32::SystemErrorText(copyError_);
        return {};
    }

    // Whether its copy failed for a volume that ran full.
    bool CopyRanFull() const { return !copied_ && IsFullVolume(copyError_); }

    const std::string& LogMember() const { return members_.LogMember(); }
    std::uint64_t ContentBytes() const { return contentBytes_; }
    Sha256::Digest Digest() { return hash_.Finish(); }
    // The tree the members make, with the checks' names: taken once, when the archive was read.
    ExpectedTree TakeTree()
    {
        tree_.Adopt(members_.TakeNames());
        return std::move(tree_);
    }

private:
    std::unique_ptr<win32::OutputFile> copy_;
    PackMembersCheck members_;
    ExpectedTree tree_;
    WindowsServed& serve_;
    ThreadedSha256 hash_;
    std::uint64_t contentBytes_ = 0;
    bool copied_ = true;
    win32::DWORD copyError_ = 0;
};

// An archive as the stage holds it between its read and its unpacking.
struct ArchiveInStage {
    std::string name;  // 8-bit, a bare name
    FolderPaths folder;
    ExpectedTree tree;
};

// Unpacks the copy of `archive` in its folder with the setup's tar, waits for tar, and holds what
// it left against what the checks read; the copy goes then. Empty when all of it holds.
std::string Unpack(ArchiveInStage& archive, const std::string& setupFolder)
{
    const std::optional<std::string> startingFolder = StartingFolderOf(archive.folder.text);
    if (!startingFolder) return "its folder in the target lies too deep for tar to be started in";
    std::optional<StartedProgram> tar =
        StartHidden(TarProgramOf(setupFolder), TarArguments(archive.name), archives::TarEnvironment(), *startingFolder);
    if (!tar) return TarProgramOf(setupFolder) + " could not be started: " + win32::SystemErrorText(win32::GetLastError());
    if (const win32::DWORD exitCode = tar->Wait(); exitCode != 0) {
        if (exitCode == StartedProgram::ExitCodeUnknown) {
            return "how tar ended cannot be told: " + win32::SystemErrorText(win32::GetLastError());
        }
        return "tar ended with exit code " + std::to_string(exitCode);
    }
    const WideString copy = win32::AnsiToWide(archive.name);
    if (std::string difference = archive.tree.DifferenceIn(archive.folder.wide, copy); !difference.empty()) {
        return "tar did not unpack what the checks read: " + difference;
    }
    // The copy's space goes back for the next archive's content.
    win32::SetFileAttributesW(archive.folder.wide + copy, win32::faNormal);
    win32::DeleteFileW(archive.folder.wide + copy);
    return {};
}

// Merges the staged folder `from` into the staged folder `into`: a later archive's file takes the
// place of an earlier one's of the same name (in any case), folders merge. Both lie in the private
// folder, so what goes here was never the user's. Empty when merged, otherwise why not.
std::string MergeStaged(const WideString& from, const WideString& into, const WideString& contentFolder)
{
    std::optional<FolderView> view = FolderView::Read(into);
    if (!view) return "its folder " + win32::WideToAnsi(into) + " cannot be read";
    win32::FindHandle search;
    win32::TSearchRec entry;
    for (bool found = win32::FindFirst(from + u"*", win32::faAnyFile, search, entry); found;
         found = win32::FindNext(search, entry)) {
        if (entry.Name == u"." || entry.Name == u"..") continue;
        const FolderView::Entry* existing = view->Find(entry.Name);
        const bool folder = (entry.Attr & win32::faDirectory) != 0 && (entry.Attr & win32::faReparsePoint) == 0;
        if (existing && folder != existing->IsRealFolder()) {
            return "it holds " + win32::WideToAnsi(contentFolder + entry.Name) + " as " + (folder ? "a folder" : "a file") +
                   " where an archive before it holds " + (folder ? "a file" : "a folder");
        }
        if (existing && folder) {
            std::string problem = MergeStaged(from + entry.Name + u"\\", into + existing->name + u"\\",
                                              contentFolder + entry.Name + u"\\");
            if (!problem.empty()) return problem;
            continue;
        }
        if (existing) {
            win32::SetFileAttributesW(into + existing->name, win32::faNormal);
            if (!win32::DeleteFileW(into + existing->name)) return "its file could not take the place of an earlier archive's";
        }
        if (!win32::MoveFileW(from + entry.Name, into + entry.Name)) {
            return "its content could not be merged with the archives' before it: " +
                   win32::SystemErrorText(win32::GetLastError());
        }
    }
    // Content left behind unmerged would be removed with the private folder, never installed.
    if (!win32::ListedToTheEnd()) {
        return "its folder " + win32::WideToAnsi(from) + " cannot be read to its end: " +
               win32::SystemErrorText(win32::GetLastError());
    }
    return {};
}

class PackStager {
public:
    PackStager(const std::string& setupFolder, const FolderPaths& target, bool libraryLayout,
               const std::optional<std::string>& log, const PrivateArea& area)
        : setupFolder_(setupFolder), target_(target), contentFolder_(ContentFolderOf(libraryLayout)), log_(log),
          area_(area)
    {
        if (log) logMember_ = LogMemberPath(*log, target.text, contentFolder_).value_or(u"");
    }

    StagedPack Stage(const TTntStringList& archives)
    {
        std::vector<std::string> names;
        for (int i = 0; i < archives.Count(); ++i) names.push_back(win32::WideToAnsi(archives[i]));
        if (std::string problem = TarStartProblem(setupFolder_, names.front(), target_); !problem.empty()) {
            Report.Note(problem);
            return Refused(ExtractionRefusal(names.front(), problem));
        }
        const std::optional<std::uint64_t> free = FreeSpaceOf(target_);
        const std::optional<std::uint64_t> freeEntries = FreeEntriesOf(target_);
        for (const std::string& name : names) needed_.copies += BytesOnDisk(SizeOf(win32::AnsiToWide(setupFolder_ + name)).value_or(0));
        if (std::string space = SpaceProblem(needed_, free, target_); !space.empty()) return Refused(SpaceRefusal(space));

        std::vector<ArchiveInStage> staged;
        std::optional<PackRefusal> refusal;
        std::optional<PackRefusal> logRefusal;
        for (std::size_t i = 0; i < names.size(); ++i) {
            ArchiveInStage& archive = staged.emplace_back(ArchiveInStage{names[i], area_.StageFolder(i), {}});
            bool ranFull = false;
            const std::string problem = CopyAndCheck(i, archive, logRefusal, ranFull);
            if (problem.empty()) continue;
            Report.Note("Archive " + archive.name + ": refused before anything was touched, " + problem);
            // A volume that another program filled meanwhile: no mending of the pack would help.
            if (ranFull) return Refused(SpaceRefusal(RanFullMessage(target_, problem)));
            if (!refusal) refusal = ExtractionRefusal(archive.name, Sentence(problem));
        }
        if (refusal) return Refused(std::move(*refusal));
        if (logRefusal) {
            Report.Note(logRefusal->message);
            return Refused(std::move(*logRefusal));
        }
        if (std::string space = SpaceProblem(needed_, free, target_); !space.empty()) return Refused(SpaceRefusal(space));
        if (std::string room = EntriesProblem(needed_, freeEntries, target_); !room.empty()) return Refused(SpaceRefusal(room));

        for (ArchiveInStage& archive : staged) {
            if (std::string problem = Unpack(archive, setupFolder_); !problem.empty()) {
                Report.Note("Archive " + archive.name + ": refused before anything was touched, " + problem);
                // tar's own words for a full volume stay in its output; the volume tells it.
                if (RanFull(target_)) return Refused(SpaceRefusal(RanFullMessage(target_, "tar could not unpack " + archive.name)));
                return Refused(ExtractionRefusal(archive.name, Sentence(problem)));
            }
            archive.tree = ExpectedTree();
            Report.Note("Archive " + archive.name + ": unpacked in " + archive.folder.text + " as the checks read it");
        }
        pack_.content = staged.front().folder.wide + contentFolder_;
        for (std::size_t i = 1; i < staged.size(); ++i) {
            std::string problem = MergeStaged(staged[i].folder.wide + contentFolder_, pack_.content, contentFolder_);
            if (problem.empty()) continue;
            Report.Note("Archive " + staged[i].name + ": refused before anything was touched, " + problem);
            return Refused(ExtractionRefusal(staged[i].name, Sentence(problem)));
        }
        return std::move(pack_);
    }

private:
    StagedPack Refused(PackRefusal refusal)
    {
        pack_.refusal = std::move(refusal);
        return std::move(pack_);
    }

    static PackRefusal SpaceRefusal(const std::string& space)
    {
        return {SetupExitCode::DiskFull, space + "\n" + NothingChanged};
    }

    // Copies the archive numbered `index` into its folder while the checks read it. Empty when it
    // passed; a member that the log's place would take is told through `logRefusal`, and a copy that
    // failed for a full volume through `ranFull`.
    std::string CopyAndCheck(std::size_t index, ArchiveInStage& archive, std::optional<PackRefusal>& logRefusal,
                             bool& ranFull)
    {
        const WideString source = win32::AnsiToWide(setupFolder_ + archive.name);
        ArchiveFingerprint& fingerprint = pack_.archives.emplace_back(ArchiveFingerprint{archive.name});
        if (!area_.MakeStageFolder(index)) {
            ranFull = IsFullVolume(win32::GetLastError());
            return "no folder to unpack it in could be made in " + target_.text + ": " +
                   win32::SystemErrorText(win32::GetLastError());
        }
        const WideString copyPath = archive.folder.wide + win32::AnsiToWide(archive.name);
        std::unique_ptr<win32::OutputFile> copy = win32::CreateOutputFile(copyPath, win32::OutputCreation::New);
        if (!copy) {
            ranFull = IsFullVolume(win32::GetLastError());
            return "it could not be copied into the target: " + win32::SystemErrorText(win32::GetLastError());
        }
        CheckedCopy checked(std::move(copy), archive.folder.wide, contentFolder_, win32::AnsiToWide(archive.name), logMember_,
                            serve_);
        const archives::ArchiveRead read = archives::ReadArchive(source, checked);
        std::string problem = checked.Problem(read);
        ranFull = checked.CopyRanFull();
        fingerprint.bytes = read.bytes;
        fingerprint.sha256 = checked.Digest();
        needed_.content += checked.ContentBytes();
        archive.tree = checked.TakeTree();
        // The members with the folders on their way, the copy and its folder.
        needed_.entries += archive.tree.Entries() + 2;
        pack_.entries += archive.tree.Entries();
        if (!checked.LogMember().empty() && !logRefusal) logRefusal = LogRefusal(*log_, archive.name, checked.LogMember());
        return problem;
    }

    const std::string& setupFolder_;
    const FolderPaths& target_;
    const WideString contentFolder_;
    const std::optional<std::string>& log_;
    const PrivateArea& area_;
    WideString logMember_;
    WindowsServed serve_;
    SpaceNeeded needed_;
    StagedPack pack_;
};

}  // namespace

StagedPack StagePack(const TTntStringList& archives, const std::string& setupFolder, const FolderPaths& target,
                     bool libraryLayout, const std::optional<std::string>& log, const PrivateArea& area)
{
    return PackStager(setupFolder, target, libraryLayout, log, area).Stage(archives);
}
