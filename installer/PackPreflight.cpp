// PreflightPack: every archive read, hashed and checked, tar's start proven, the space compared, before the backup.
#include "PackPreflight.h"

#include "ArchiveInstallation.h"
#include "LogPlacement.h"
#include "PackMembers.h"
#include "PackSpace.h"
#include "SetupReport.h"
#include "Sha256.h"
#include "StartingFolder.h"
#include "ThreadedSha256.h"
#include "UnpackingFolder.h"

#include "archive/ArchiveMembers.h"
#include "tnt/TntClasses.h"
#include "vcl/Forms.h"
#include "win32/CodePage.h"
#include "win32/ErrorText.h"
#include "win32/LastError.h"
#include "win32/Process.h"

#include <algorithm>
#include <chrono>

namespace {

// The last line of every refusal: whatever it says, the disk is as it was.
constexpr char NothingChanged[] = "Nothing was changed.";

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

// `text` as a sentence: a capital first, a full stop last.
std::string Sentence(std::string text)
{
    if (!text.empty() && text.front() >= 'a' && text.front() <= 'z') text.front() = static_cast<char>(text.front() - 'a' + 'A');
    if (!text.empty() && text.back() != '.') text += '.';
    return text;
}

// The refusal of a pack whose archive `archive` cannot be unpacked, for `reason` (a sentence): the
// behaviour's message of an extraction error, the reason, and that the disk is as it was.
PackRefusal ExtractionRefusal(const std::string& archive, const std::string& reason)
{
    return {SetupExitCode::PackRefused, "Error extracting Tar file: " + archive + "\n" + reason + "\n" + NothingChanged};
}

// The refusal of a pack whose archive `archive` places its member `member` where the install log
// `log` is written: the pack's file would replace the run's record of itself.
PackRefusal LogRefusal(const std::string& log, const std::string& archive, const std::string& member)
{
    return {SetupExitCode::BadSwitches, "The install log " + log + " lies where the archive " + archive +
                                            " places its member " + member +
                                            ", which would replace it. Give /LOG a file outside the target folder. " +
                                            NothingChanged};
}

// What reading one archive found: why it cannot be installed (empty when it can), its sizes, and
// the SHA-256 of its file.
struct ArchiveCheck {
    std::string problem;
    std::string logMember;  // the member that would replace the install log, as the archive names it
    std::uint64_t archiveBytes = 0;
    std::uint64_t contentBytes = 0;
    Sha256::Digest sha256{};
};

// Each member checked and its space counted as its header comes, the file's bytes hashed on the
// second core as they are read.
class ArchiveChecker : public archives::MemberReader {
public:
    ArchiveChecker(const WideString& unpacking, const WideString& contentFolder, const WideString& archiveCopy,
                   const WideString& logMember, WindowsServed& serve)
        : members_(unpacking, contentFolder, archiveCopy, logMember), serve_(serve)
    {
    }

    bool Header(const archives::Member& member) override
    {
        contentBytes_ += BytesOnDisk(member);
        return members_.Add(member);
    }
    void FileBytes(const std::uint8_t* bytes, std::size_t size) override { hash_.Add(bytes, size); }
    void Progress() override { serve_(); }

    ArchiveCheck Checked(const archives::ArchiveRead& read)
    {
        ArchiveCheck check;
        check.archiveBytes = read.bytes;
        check.contentBytes = contentBytes_;
        check.problem = read.problem.empty() ? members_.Problem() : read.problem;
        check.logMember = members_.LogMember();
        check.sha256 = hash_.Finish();
        return check;
    }

private:
    PackMembersCheck members_;
    WindowsServed& serve_;
    std::uint64_t contentBytes_ = 0;
    ThreadedSha256 hash_;
};

// Checks the archive `name` (a bare name) of the setup folder `setupFolder`, whose copy tar reads
// beside the members it unpacks.
ArchiveCheck CheckArchive(const std::string& setupFolder, const std::string& name, const WideString& unpacking,
                          const WideString& contentFolder, const WideString& logMember, WindowsServed& serve)
{
    ArchiveChecker checker(unpacking, contentFolder, win32::AnsiToWide(name), logMember, serve);
    const archives::ArchiveRead read = archives::ReadArchive(win32::AnsiToWide(setupFolder + name), checker);
    return checker.Checked(read);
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
// the unpacking folder, which the run makes only later.
std::string TarStartProblem(const std::string& setupFolder, const std::string& firstArchive, const FolderPaths& target)
{
    const std::optional<std::string> folder = StartingFolderOf(target.text);
    if (!folder || win32::ProgramWouldStart(TarCommandLine(setupFolder, firstArchive), *folder)) return {};
    const win32::DWORD error = win32::GetLastError();
    return TarProgramOf(setupFolder) + " cannot be started: " + win32::SystemErrorText(error) + ". " + AdviceForTar(error);
}

}  // namespace

PackPreflight PreflightPack(const TTntStringList& archives, const std::string& setupFolder, const FolderPaths& target,
                           bool libraryLayout, const std::optional<std::string>& log)
{
    const WideString unpacking = UnpackingFolder::PathIn(target);
    const WideString contentFolder = ContentFolderOf(libraryLayout);
    const WideString logMember = log ? LogMemberPath(*log, target.text, contentFolder).value_or(u"") : u"";
    WindowsServed serve;
    SpaceNeeded needed;
    PackPreflight preflight;
    std::optional<PackRefusal> logRefusal;
    for (int i = 0; i < archives.Count(); ++i) {
        const std::string name = win32::WideToAnsi(archives[i]);
        const ArchiveCheck check = CheckArchive(setupFolder, name, unpacking, contentFolder, logMember, serve);
        needed.content += check.contentBytes;
        needed.largestArchive = std::max(needed.largestArchive, check.archiveBytes);
        preflight.archives.push_back({name, check.archiveBytes, check.sha256});
        if (!check.logMember.empty() && !logRefusal) logRefusal = LogRefusal(*log, name, check.logMember);
        if (check.problem.empty()) continue;
        Report.Note("Archive " + name + ": refused before anything was touched, " + check.problem);
        if (!preflight.refusal) preflight.refusal = ExtractionRefusal(name, Sentence(check.problem));
    }
    if (preflight.refusal) return preflight;
    if (logRefusal) {
        Report.Note(logRefusal->message);
        preflight.refusal = logRefusal;
        return preflight;
    }

    const std::string firstArchive = win32::WideToAnsi(archives[0]);
    if (const std::string problem = TarStartProblem(setupFolder, firstArchive, target); !problem.empty()) {
        Report.Note(problem);
        preflight.refusal = ExtractionRefusal(firstArchive, problem);
    } else if (const std::string space = SpaceProblem(needed, target); !space.empty()) {
        preflight.refusal = PackRefusal{SetupExitCode::DiskFull, space + "\n" + NothingChanged};
    }
    return preflight;
}
