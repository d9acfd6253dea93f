// The drives of the fault and hostile-pack cases, and their checks.
#include "FaultDrive.h"

#include "KeptCopies.h"
#include "SystemTar.h"
#include "TreeSnapshot.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <set>

namespace faults {

namespace fs = std::filesystem;
using fixtures::File;
using testing_support::ReadFile;

namespace {

const std::vector<fixtures::Entry> OldTarget{File("old.jpg", "old jpeg"), File("COVER.JPG", "old cover"),
                                              File("Masks/square.png", "old square mask"),
                                              File("Masks/fine/star.png", "old star mask"),
                                              File("sub/deep.jpg", "old jpeg in a sub-folder")};
const std::vector<fixtures::Entry> EarlierBackup{File("old.jpg", "older jpeg"), File("earlier.jpg", "earlier jpeg")};

}  // namespace

Tree SnapshotExcept(const fs::path& root, const std::vector<std::string>& excluded)
{
    Tree entries;
    if (!fs::is_directory(fs::symlink_status(root))) return entries;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = it->path().lexically_relative(root).string();
        bool skip = false;
        for (const std::string& folder : excluded) skip = skip || name == folder || name.starts_with(folder + "/");
        if (skip) {
            it.disable_recursion_pending();
            continue;
        }
        struct stat status {};
        ::lstat(it->path().c_str(), &status);
        std::string description = std::to_string(status.st_mode) + " ";
        if (S_ISREG(status.st_mode)) description += ReadFile(it->path());
        if (S_ISLNK(status.st_mode)) description += fs::read_symlink(it->path()).string();
        entries[name] = description;
    }
    return entries;
}

std::string Differences(const Tree& expected, const Tree& actual)
{
    const auto shown = [](const Tree& tree, const std::string& name) {
        const auto found = tree.find(name);
        if (found == tree.end()) return std::string("nothing");
        return found->second.size() > 60 ? found->second.substr(0, 60) + "..." : found->second;
    };
    std::set<std::string> names;
    for (const auto& entry : expected) names.insert(entry.first);
    for (const auto& entry : actual) names.insert(entry.first);
    std::string text;
    for (const std::string& name : names) {
        const auto one = expected.find(name), other = actual.find(name);
        if (one != expected.end() && other != actual.end() && one->second == other->second) continue;
        text += "\n  " + name + ": expected " + shown(expected, name) + ", found " + shown(actual, name);
    }
    return text;
}

FaultDrive::FaultDrive()
{
    fixtures::Write(drive_.Host("Mervadex/Library/Outside"), {File("victim.txt", "beside the target"),
                                                               File("designs/victim.jpg", "beside the target")});
    fixtures::Write(drive_.Host("Photo"), {File("unrelated.txt", "another folder of the drive")});
    fixtures::Write(outside_.Root(), fixtures::Pack("outside"));
    fixtures::Write(outside_.Root(), {File("victim.txt", "outside the drive")});
}

fixtures::SetupFolder& FaultDrive::Setup(bool withTar)
{
    setup_.emplace(setupDrive_.Host("setup"), withTar);
    return *setup_;
}

std::string TarScriptText(const std::string& body)
{
    return "#!/bin/sh\n# A stand-in for the setup's tar, made by a fault test.\nREAL_TAR='" +
           fixtures::SystemTar().string() + "'\n" + body + "\n";
}

void FaultDrive::TarScript(const std::string& body) const { TarFile(TarScriptText(body)); }

void FaultDrive::TarFile(const std::string& content) const
{
    const fs::path tar = setup_->Folder() / "bin" / "tar";
    fs::remove(tar);
    std::ofstream file(tar, std::ios::binary | std::ios::trunc);
    file << content;
    file.close();
    fs::permissions(tar, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

void FaultDrive::RestoreTar() const
{
    const fs::path tar = setup_->Folder() / "bin" / "tar";
    fs::remove(tar);
    fs::create_symlink(fixtures::SystemTar(), tar);
}

void FaultDrive::RemoveTar() const { fs::remove(setup_->Folder() / "bin" / "tar"); }

void FaultDrive::OldInstallation()
{
    testing_support::RemoveTree(Target());
    testing_support::RemoveTree(Backup());
    oldFiles_.clear();
    std::vector<fixtures::Entry> target = OldTarget;
    if (!shape_.masks) {
        std::erase_if(target, [](const fixtures::Entry& entry) { return entry.path.starts_with("Masks/"); });
    }
    fixtures::Write(Target(), target);
    fixtures::Write(Target(), shape_.moreInTarget);
    if (shape_.earlierBackup) {
        fixtures::Write(Backup(), EarlierBackup);
        fixtures::Write(Backup(), shape_.moreInBackup);
    }
    RememberOldFiles();
}

void FaultDrive::RememberOldFiles()
{
    // What every later run must keep: the JPEG files directly in the target and everything in its
    // Masks folder, and every file of the backup folder. A backup never replaces an older one, so
    // what was remembered before stays remembered.
    const auto remember = [this](const std::string& path, const std::string& content) {
        if (content.starts_with("-> ") || content == "<empty folder>") return;
        const bool known = std::any_of(oldFiles_.begin(), oldFiles_.end(),
                                       [&](const OldFile& old) { return old.path == path && old.content == content; });
        if (!known) oldFiles_.push_back({path, content});
    };
    for (const auto& [path, content] : fixtures::Contents(Target())) {
        std::string lower = path;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const bool directJpeg = path.find('/') == std::string::npos && lower.ends_with(".jpg");
        if (directJpeg || path.starts_with("Masks/")) remember(path, content);
    }
    for (const auto& [path, content] : fixtures::Contents(Backup())) remember(path, content);
}

void FaultDrive::RememberOutside()
{
    driveBefore_ = SnapshotExcept(drive_.Root(), {Library, LibraryBackup});
    outsideBefore_ = SnapshotExcept(outside_.Root(), {});
    setupBefore_ = SnapshotExcept(setupDrive_.Root(), {"setup/bin"});
}

ChildRunOutcome FaultDrive::Run(ChildRunOptions options) const
{
    options.programFile = "S:\\setup\\tamborels-setup";
    return RunInstallationInChild(options);
}

void FaultDrive::ExpectNothingLostNothingOutside() const
{
    for (const OldFile& old : oldFiles_) {
        EXPECT_TRUE(testing_support::KeptInTargetOrBackup(Target(), Backup(), old.path, old.content))
            << old.path << " was lost";
    }
    EXPECT_EQ(SnapshotExcept(drive_.Root(), {Library, LibraryBackup}), driveBefore_)
        << "drive D: outside the two folders";
    EXPECT_EQ(SnapshotExcept(outside_.Root(), {}), outsideBefore_) << "drive E:";
    EXPECT_EQ(SnapshotExcept(setupDrive_.Root(), {"setup/bin"}), setupBefore_) << "the setup folder";
}

void FaultDrive::ExpectInstalled(const ChildRunOutcome& outcome) const
{
    ASSERT_TRUE(outcome.finished) << outcome.Describe();
    ASSERT_FALSE(outcome.boxes.empty());
    EXPECT_EQ(outcome.boxes.back(), Finished) << outcome.Describe();
    const Tree target = fixtures::Contents(Target());
    for (const auto& [name, content] : FaultPackInLibrary()) {
        const auto found = target.find(name);
        EXPECT_TRUE(found != target.end() && found->second == content) << name << " not installed";
    }
    for (const char* leftover : {"mx5300alfa", "pack.tar", ".tamborels-unpacking"}) {
        EXPECT_FALSE(fs::exists(fs::symlink_status(Target() / leftover))) << leftover;
    }
}

Tree FaultDrive::DriveWithoutThePrivateFolder() const
{
    Tree drive = SnapshotExcept(drive_.Root(), {PrivateFolder});
    // A receipt says when its run installed the pack: two runs write two times.
    for (auto& [name, description] : drive) {
        const std::string file = fs::path(name).filename().string();
        if (!file.starts_with("tamborels-pack-") || !file.ends_with(".receipt")) continue;
        const std::size_t line = description.find("\ninstalled: ");
        if (line != std::string::npos) description.erase(line + 1, description.find('\n', line + 1) - line);
    }
    return drive;
}

bool FaultDrive::WholeJournalLeft() const
{
    const fs::path journal = drive_.Host(PrivateFolder) / "journal";
    if (!fs::is_regular_file(fs::symlink_status(journal))) return false;
    // UTF-16 in the order of this machine's bytes, as the setup writes it.
    const std::string bytes = ReadFile(journal);
    std::u16string text(bytes.size() / 2, u'\0');
    std::memcpy(text.data(), bytes.data(), text.size() * 2);
    return text.ends_with(u"\nend\n");
}

std::vector<fixtures::Entry> FaultDrive::FaultPack()
{
    std::vector<fixtures::Entry> pack = fixtures::Pack("A");
    pack.push_back(File("mx5300alfa/services/tamborels/designs/old.jpg", "A's old.jpg"));
    pack.push_back(File("mx5300alfa/services/tamborels/designs/large.jpg", std::string(3 << 20, 'L')));
    return pack;
}

Tree FaultDrive::FaultPackInLibrary()
{
    Tree content = fixtures::LibraryContent("A");
    content["old.jpg"] = "A's old.jpg";
    content["large.jpg"] = std::string(3 << 20, 'L');
    return content;
}

}  // namespace faults
