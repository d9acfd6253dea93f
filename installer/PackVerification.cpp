// VerifyPack: each archive read once, the bytes of each member placed compared with the target's file as they come.
#include "PackVerification.h"

#include "ContentComparer.h"
#include "FileComparison.h"
#include "MemberNames.h"
#include "PackLayout.h"
#include "PackMembers.h"
#include "PackReceipt.h"
#include "SetupArchives.h"
#include "PrivateArea.h"
#include "SetupReport.h"
#include "Sha256.h"
#include "TargetFolder.h"

#include "archive/ArchiveMembers.h"
#include "tnt/TntClasses.h"
#include "tnt/TntSysUtils.h"
#include "vcl/SysUtils.h"
#include "win32/CodePage.h"
#include "win32/FileContent.h"

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace {

std::string Counted(std::size_t count, const std::string& one, const std::string& many = {})
{
    return std::to_string(count) + " " + (count == 1 ? one : many.empty() ? one + "s" : many);
}

// The largest file whose bytes are gathered for the comparer's thread; larger ones (a video, say) are
// compared where they are read.
constexpr std::uint64_t QueuedFileBound = 4 * 1024 * 1024;

// The pack's members placed in the target, each compared with what the target holds there.
class PlacedContentComparison : public archives::MemberReader {
public:
    PlacedContentComparison(const FolderPaths& target, bool libraryTarget)
        : target_(target),
          content_(UpperCase(ContentFolderOf(libraryTarget))),
          contentDepth_(ContentFoldersOf(libraryTarget).size()),
          members_(PrivateArea::StageFolderIn(target, 0).wide, ContentFolderOf(libraryTarget), {})
    {
    }

    // Begins the next archive, `name` (a bare name): its names are checked on their own, as the
    // pre-flight checks them.
    void NextArchive(const FolderPaths& target, bool libraryTarget, const std::string& name)
    {
        members_ =
            PackMembersCheck(PrivateArea::StageFolderIn(target, 0).wide, ContentFolderOf(libraryTarget), win32::AnsiToWide(name));
        hash_ = Sha256();
    }

    bool Header(const archives::Member& member) override
    {
        if (!members_.Add(member)) return false;
        const std::optional<WideString> placed = PlacedPath(member.path);
        if (!placed) {
            if (member.kind == archives::MemberKind::File) {
                outsideHash_.emplace();
                outsideKey_ = UpperCase(Joined(member.path));
            }
            return true;
        }
        switch (member.kind) {
        case archives::MemberKind::Folder: CompareFolder(*placed); break;
        case archives::MemberKind::File: BeginFile(*placed, member.size); break;
        case archives::MemberKind::HardLink: CompareHardLink(*placed, member.linkTarget); break;
        default: break;
        }
        return true;
    }

    void Data(const std::uint8_t* bytes, std::size_t size) override
    {
        if (outsideHash_) outsideHash_->Add(bytes, size);
        if (queuedBytes_) queuedBytes_->insert(queuedBytes_->end(), bytes, bytes + size);
        if (file_ && same_) same_ = ReadsAs(*file_, bytes, size, buffer_);
    }

    void DataEnd() override
    {
        if (outsideHash_) {
            outsideDigests_[outsideKey_] = outsideHash_->Finish();
            outsideHash_.reset();
        }
        if (queuedBytes_) {
            const std::size_t slot =
                comparer_.Compare(target_.wide + comparedPath_, Shown(comparedPath_), std::move(*queuedBytes_));
            queuedBytes_.reset();
            Record(comparedPath_, {}, slot);
        }
        if (!file_) return;
        Record(comparedPath_, same_ && AtEnd(*file_) ? "" : Shown(comparedPath_) + " differs in content");
        file_.reset();
    }

    void FileBytes(const std::uint8_t* bytes, std::size_t size) override { hash_.Add(bytes, size); }

    // The archive's fingerprint and why it could never install (empty when it could), once read.
    Sha256::Digest ArchiveDigest() { return hash_.Finish(); }
    std::string MembersProblem() const { return members_.Problem(); }

    // The first member whose place in the target differs, in the order the pack installs them;
    // empty when none does.
    std::string FirstDifference()
    {
        const std::vector<std::string>& compared = comparer_.Differences();
        for (const Placed& placed : placed_) {
            const std::string& difference = placed.comparison ? compared[*placed.comparison] : placed.difference;
            if (!difference.empty()) return difference;
        }
        return {};
    }
    std::size_t PlacedCount() const { return placed_.size(); }

private:
    struct Placed {
        WideString path;         // under the target, "\"-separated
        std::string difference;  // empty when the target holds it as the pack does
        std::optional<std::size_t> comparison;  // or the comparer's slot that tells it
    };

    static WideString Joined(const WideString& memberPath)
    {
        WideString joined;
        for (const WideString& name : NamesOf(memberPath)) joined += (joined.empty() ? u"" : u"\\") + name;
        return joined;
    }

    // Where the member lands under the target, or none when the layout leaves it in the unpacking folder.
    std::optional<WideString> PlacedPath(const WideString& memberPath) const
    {
        const std::vector<WideString> names = NamesOf(memberPath);
        if (names.size() <= contentDepth_) return std::nullopt;
        WideString folders;
        for (std::size_t i = 0; i < contentDepth_; ++i) folders += UpperCase(names[i]) + u"\\";
        if (folders != content_) return std::nullopt;
        WideString placed;
        for (std::size_t i = contentDepth_; i < names.size(); ++i) placed += (placed.empty() ? u"" : u"\\") + names[i];
        return placed;
    }

    std::string Shown(const WideString& placed) const { return target_.text + AsText(placed); }

    // A later archive's member takes an earlier one's place, as its file replaces the earlier file.
    void Record(const WideString& placed, std::string difference, std::optional<std::size_t> comparison = {})
    {
        const auto [known, added] = index_.try_emplace(UpperCase(placed), placed_.size());
        if (added) {
            placed_.push_back({placed, std::move(difference), comparison});
        } else {
            placed_[known->second].difference = std::move(difference);
            placed_[known->second].comparison = comparison;
        }
    }

    void CompareFolder(const WideString& placed)
    {
        const bool there = WideDirectoryExists(target_.wide + placed);
        Record(placed, there ? "" : "the folder " + Shown(placed) + " is missing");
    }

    // A file of a size that memory holds easily goes to the comparer's thread with its bytes; a larger
    // one is compared here, block by block, as its data comes.
    void BeginFile(const WideString& placed, std::uint64_t size)
    {
        comparedPath_ = placed;
        if (size <= QueuedFileBound) {
            queuedBytes_.emplace();
            queuedBytes_->reserve(static_cast<std::size_t>(size));
            return;
        }
        file_ = win32::OpenFileContent(target_.wide + placed);
        if (!file_) {
            Record(placed, ReadFailure(Shown(placed)));
            return;
        }
        if (file_->Size() != size) {
            Record(placed, SizeDifference(Shown(placed), file_->Size(), size));
            file_.reset();
            return;
        }
        same_ = true;
    }

    // A hard link holds what the member it names holds: that member's place in the target, or,
    // for a member the layout leaves behind, its digest.
    void CompareHardLink(const WideString& placed, const WideString& linkTarget)
    {
        const std::optional<WideString> named = PlacedPath(linkTarget);
        std::string difference;
        if (named) {
            difference = LinkedContentDifference(target_.wide + placed, Shown(placed), target_.wide + *named);
        } else if (const auto digest = outsideDigests_.find(UpperCase(Joined(linkTarget)));
                   digest != outsideDigests_.end()) {
            difference = DigestDifference(target_.wide + placed, Shown(placed), digest->second);
        }
        Record(placed, difference);
    }

    const FolderPaths& target_;
    WideString content_;
    std::size_t contentDepth_;
    PackMembersCheck members_;
    Sha256 hash_;
    std::vector<Placed> placed_;
    std::unordered_map<WideString, std::size_t> index_;
    // The file being compared, while its data is read: its bytes gathered for the comparer, or the
    // file itself, open.
    ContentComparer comparer_;
    std::optional<std::vector<std::uint8_t>> queuedBytes_;
    std::unique_ptr<win32::FileContent> file_;
    WideString comparedPath_;
    bool same_ = false;
    std::vector<std::uint8_t> buffer_;
    // The files that the layout leaves behind, hashed in case a hard link in the content names one:
    // the digests by path in capitals, and the one whose data is being read.
    std::unordered_map<WideString, Sha256::Digest> outsideDigests_;
    std::optional<Sha256> outsideHash_;
    WideString outsideKey_;
};

}  // namespace

PackVerdict VerifyPack(const std::string& target, bool libraryTarget, const std::string& setupFolder,
                       TWinControl* owner)
{
    Report.Note("Verifying the pack in " + target + (libraryTarget ? " (the designs only)" : " (the whole content)"));
    if (!BackupFolderOf(target) || !DirectoryExists(target)) {
        Report.Problem(MissingTargetMessage(target));
        return {SetupExitCode::TargetMissing, {}};
    }
    std::string unread;
    const std::unique_ptr<TTntStringList> archives = ListSetupArchives(setupFolder, owner, unread);
    if (!archives) {
        Report.Problem(unread);
        return {SetupExitCode::PackRefused, {}};
    }
    if (archives->Count() == 0) {
        Report.Problem("No Tar files found");
        return {SetupExitCode::NoArchives, {}};
    }

    const FolderPaths targetFolder = BothForms(target);
    // Halfway through a commit the target holds neither installation: the next run finishes it.
    if (PrivateArea::HoldsJournal(targetFolder)) {
        return {SetupExitCode::NotInstalled, "not installed: an installation was interrupted; run the setup again"};
    }
    PlacedContentComparison comparison(targetFolder, libraryTarget);
    std::vector<ArchiveFingerprint> fingerprints;
    for (int i = 0; i < archives->Count(); ++i) {
        const std::string name = win32::WideToAnsi((*archives)[i]);
        comparison.NextArchive(targetFolder, libraryTarget, name);
        const archives::ArchiveRead read = archives::ReadArchive(win32::AnsiToWide(setupFolder + name), comparison);
        const std::string problem = read.problem.empty() ? comparison.MembersProblem() : read.problem;
        if (!problem.empty()) {
            Report.Problem("The archive " + name + " can never be installed: " + problem + ". Nothing was changed.");
            return {SetupExitCode::PackRefused, {}};
        }
        fingerprints.push_back({name, read.bytes, comparison.ArchiveDigest()});
    }
    const std::string pack = ReceiptNameOf(PackIdentityOf(fingerprints));
    if (const std::string difference = comparison.FirstDifference(); !difference.empty()) {
        return {SetupExitCode::NotInstalled, "not installed: " + difference};
    }
    return {SetupExitCode::Installed, "installed: " + pack.substr(0, pack.rfind('.')) + " (" +
                                          Counted(archives->Count(), "archive") + ", " +
                                          Counted(comparison.PlacedCount(), "entry", "entries") + ") in " + target};
}
