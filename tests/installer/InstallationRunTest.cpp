// The installation run end to end on the headless driver: real packs unpacked by the system tar, the disk and every box checked.
#include "SetupWindows.h"

#include "CapturingTavrelLib.h"
#include "Packs.h"
#include "ParamLabel.h"
#include "TempDrive.h"
#include "TreeSnapshot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using fixtures::Entry;
using fixtures::File;
using fixtures::Folder;
using fixtures::Link;
using fixtures::Under;
using installer_testing::SetupWindows;
using testing_support::PrintTo;
using testing_support::ReadFile;
using testing_support::Snapshot;
using testing_support::TempDrive;
using vcl::headless::BoxAnswer;
using Files = std::map<std::string, std::string>;
using Texts = std::vector<std::string>;

const std::string Library = "Mervadex/Library/Tamborels";
const std::string LibraryBackup = "Mervadex/Library/Tamborels_OLD";
const std::string Services = "Photo/Apps/Zumix/services/tamborels";
const std::string ServicesBackup = "Photo/Apps/Zumix/services/tamborels_OLD";
const std::string LibraryBackupText = "Old Tamborels have been copied to D:\\Mervadex\\Library\\Tamborels_OLD\\";
const std::string ServicesBackupText =
    "Old Tamborels have been copied to D:\\Photo\\Apps\\Zumix\\services\\tamborels_OLD\\";
const std::string Finished = "Installation finished!";

// An old installation: JPEG files directly in the target (one named in capitals), one in a
// sub-folder, and a "Masks" folder with a sub-folder.
const std::vector<Entry> OldJpegFiles{File("old.jpg", "old jpeg"), File("COVER.JPG", "old cover")};
const std::vector<Entry> OldMasks{File("Masks/square.png", "old square mask"),
                                  File("Masks/fine/star.png", "old star mask")};

std::vector<Entry> Join(std::vector<Entry> first, const std::vector<Entry>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

Files Merge(Files first, const Files& second)
{
    for (const auto& [name, content] : second) first[name] = content;
    return first;
}

Files AsFiles(const std::vector<Entry>& entries)
{
    Files files;
    for (const Entry& entry : entries) files[entry.path] = entry.content;
    return files;
}

// The archives lying in `folder`, in the order the folder delivers them: the order of the run.
Texts ArchivesInFolderOrder(const fs::path& folder)
{
    Texts names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".tar") names.push_back(entry.path().filename().string());
    }
    return names;
}

// Drives D: (the targets) and S: (the setup folder), the windows, and the checks every run must pass.
class InstallationRun : public testing::Test {
protected:
    // A setup folder on S: at `folder` ("/"-separated), which the program file names.
    fixtures::SetupFolder& Setup(const std::string& folder = "setup", bool withTar = true)
    {
        setup_.emplace(setupDrive_.Host(folder), withTar);
        std::string windows = "S:\\" + folder + "\\tamborels-setup";
        for (char& c : windows) {
            if (c == '/') c = '\\';
        }
        windows_.Driver().SetProgramFileName(windows);
        return *setup_;
    }

    // Old content in the target `target`: remembered, so that the run must keep each file in the
    // target or in its backup folder.
    void OldInstallation(const std::string& target, const std::vector<Entry>& entries)
    {
        fixtures::Write(drive_.Host(target), entries);
        for (const Entry& entry : entries) {
            if (entry.kind == Entry::Kind::File) oldFiles_.push_back({target, entry.path, entry.content});
        }
    }

    // FMain shows (choosing its folder), `typed` replaces the folder when given, Next runs the
    // installation with every box answered OK. Returns the texts of the boxes in order.
    Texts Run(const std::optional<std::string>& typed = std::nullopt)
    {
        capture::calls.clear();
        const testing_support::TreeSnapshot setupBefore = Snapshot(setupDrive_.Root());
        for (int i = 0; i < 12; ++i) windows_.Driver().Answer(BoxAnswer::Press(mrOk));
        bool progressOnShow = false;
        windows_.Driver().Post([&] {
            progressOnShow = fInstalling->Visible() && !FMain->Visible() && fInstalling->Animacio->Active();
        });
        FMain->Show();
        if (typed) FMain->eInstallDir->SetText(*typed);
        FMain->bNext->Click();

        EXPECT_TRUE(progressOnShow) << "the progress window, playing, stands in place of the main window while the run works";
        EXPECT_FALSE(fInstalling->Visible());
        EXPECT_FALSE(fInstalling->Animacio->Active());
        EXPECT_FALSE(FMain->Visible());
        EXPECT_TRUE(Application->Terminated());
        EXPECT_TRUE(capture::calls.empty()) << "the log facade stays switched off";
        EXPECT_EQ(Snapshot(setupDrive_.Root()), setupBefore) << "the setup folder and its archives are untouched";
        Texts texts;
        for (const vcl::headless::BoxRecord& box : windows_.Driver().Boxes()) {
            EXPECT_EQ(box.Caption, "Tamborels V2 Setup");
            EXPECT_EQ(box.Type, TMsgDlgType::mtCustom);
            EXPECT_EQ(box.Buttons, Texts{"OK"});
            texts.push_back(box.Text);
        }
        ExpectNothingOldLost();
        if (setup_ && !ArchivesInFolderOrder(setup_->Folder()).empty()) ExpectNoLeftovers();
        return texts;
    }

    Files DriveD() const { return fixtures::Contents(drive_.Root()); }
    const TempDrive& D() const { return drive_; }

private:
    struct OldFile {
        std::string target, path, content;
    };

    void ExpectNothingOldLost() const
    {
        for (const OldFile& old : oldFiles_) {
            const fs::path kept = drive_.Host(old.target + "/" + old.path);
            const fs::path saved = drive_.Host(old.target + "_OLD/" + old.path);
            const bool inTarget = fs::is_regular_file(fs::symlink_status(kept)) && ReadFile(kept) == old.content;
            const bool inBackup = fs::is_regular_file(fs::symlink_status(saved)) && ReadFile(saved) == old.content;
            EXPECT_TRUE(inTarget || inBackup) << old.target << "/" << old.path << " was lost";
        }
    }

    void ExpectNoLeftovers() const
    {
        for (const std::string& target : {Library, Services}) {
            EXPECT_FALSE(fs::exists(fs::symlink_status(drive_.Host(target + "/mx5300alfa")))) << target;
            for (const std::string& archive : ArchivesInFolderOrder(setup_->Folder())) {
                EXPECT_FALSE(fs::exists(fs::symlink_status(drive_.Host(target + "/" + archive)))) << archive;
            }
        }
    }

    TempDrive drive_{'D'};
    TempDrive setupDrive_{'S'};
    SetupWindows windows_;
    std::optional<fixtures::SetupFolder> setup_;
    std::vector<OldFile> oldFiles_;
};

// Which known folders exist, what is typed, where the pack goes and in which layout.
struct LayoutCase {
    const char* label;
    bool services, library;
    std::optional<std::string> typed;
    std::string target, backup, backupText;
    bool libraryLayout;
};

class InstallationLayout : public InstallationRun, public testing::WithParamInterface<LayoutCase> {};

TEST_P(InstallationLayout, OldContentGoesToTheBackupAndThePackArrivesInItsLayout)
{
    const LayoutCase& c = GetParam();
    if (c.services) OldInstallation(Services, Join(OldJpegFiles, OldMasks));
    if (c.library) OldInstallation(Library, Join(OldJpegFiles, OldMasks));
    Setup().AddArchive("pack.tar", fixtures::Pack("A"));

    EXPECT_EQ(Run(c.typed), (Texts{c.backupText, Finished}));

    Files expected = Merge(Under(c.target, c.libraryLayout ? fixtures::LibraryContent("A") : fixtures::ServicesContent("A")),
                           Under(c.backup, AsFiles(Join(OldJpegFiles, OldMasks))));
    const std::string untouched = c.target == Services ? Library : Services;
    if (c.services && c.library) expected = Merge(expected, Under(untouched, AsFiles(Join(OldJpegFiles, OldMasks))));
    EXPECT_EQ(DriveD(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    KnownFolders, InstallationLayout,
    testing::Values(
        LayoutCase{"library", false, true, std::nullopt, Library, LibraryBackup, LibraryBackupText, true},
        LayoutCase{"services", true, false, std::nullopt, Services, ServicesBackup, ServicesBackupText, false},
        LayoutCase{"bothServicesWins", true, true, std::nullopt, Services, ServicesBackup, ServicesBackupText, false},
        LayoutCase{"typedWithoutTrailingBackslash", false, true, "D:\\Mervadex\\Library\\Tamborels", Library,
                   LibraryBackup, LibraryBackupText, true}),
    [](const testing::TestParamInfo<LayoutCase>& item) { return std::string(item.param.label); });

// What the library folder and its backup folder hold before, and what the backup holds after.
struct OldContentCase {
    const char* label;
    std::vector<Entry> target;
    std::vector<Entry> backup;
    bool backupMessage;
    std::optional<Files> backupAfter;  // no value: no backup folder
    Files keptInTarget;
};

class OldContent : public InstallationRun, public testing::WithParamInterface<OldContentCase> {};

TEST_P(OldContent, OnlyJpegFilesDirectlyInTheTargetAndMasksAreBackedUp)
{
    const OldContentCase& c = GetParam();
    fs::create_directories(D().Host(Library));
    OldInstallation(Library, c.target);
    fixtures::Write(D().Host(LibraryBackup), c.backup);
    Setup().AddArchive("pack.tar", fixtures::Pack("A"));

    const Texts expectedBoxes = c.backupMessage ? Texts{LibraryBackupText, Finished} : Texts{Finished};
    EXPECT_EQ(Run(), expectedBoxes);

    Files expected = Under(Library, Merge(c.keptInTarget, fixtures::LibraryContent("A")));
    if (c.backupAfter) expected = Merge(expected, Under(LibraryBackup, *c.backupAfter));
    EXPECT_EQ(DriveD(), expected);
    EXPECT_EQ(fs::exists(D().Host(LibraryBackup)), c.backupAfter.has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Backups, OldContent,
    testing::Values(
        OldContentCase{"nothingOld", {}, {}, false, std::nullopt, {}},
        OldContentCase{"jpegFilesOnly", OldJpegFiles, {}, true, AsFiles(OldJpegFiles), {}},
        OldContentCase{"jpegFilesInSubFoldersStay",
                       {File("sub/deep.jpg", "sub jpeg"), File("sub/more/deeper.jpg", "deeper jpeg")},
                       {},
                       false,
                       std::nullopt,
                       {{"sub/deep.jpg", "sub jpeg"}, {"sub/more/deeper.jpg", "deeper jpeg"}}},
        OldContentCase{"repeatedOverAnOlderBackup",
                       Join(OldJpegFiles, OldMasks),
                       {File("old.jpg", "older jpeg"), File("Masks/square.png", "older square mask"),
                        File("earlier.jpg", "earlier jpeg")},
                       true,
                       Merge(AsFiles(Join(OldJpegFiles, OldMasks)), {{"earlier.jpg", "earlier jpeg"}}),
                       {}}),
    [](const testing::TestParamInfo<OldContentCase>& item) { return std::string(item.param.label); });

TEST_F(InstallationRun, OfTwoArchivesTheLaterOneWinsASharedFile)
{
    fs::create_directories(D().Host(Library));
    fixtures::SetupFolder& setup = Setup();
    setup.AddArchive("one.tar", fixtures::Pack("one"));
    setup.AddArchive("two.tar", fixtures::Pack("two"));
    const Texts order = ArchivesInFolderOrder(setup.Folder());
    ASSERT_EQ(order.size(), 2u);
    const std::string first = order[0].substr(0, 3);
    const std::string second = order[1].substr(0, 3);

    EXPECT_EQ(Run(), Texts{Finished});

    Files expected = Merge(fixtures::LibraryContent(first), fixtures::LibraryContent(second));
    EXPECT_EQ(expected["rose.jpg"], second + " rose");
    EXPECT_EQ(DriveD(), Under(Library, expected));
}

TEST_F(InstallationRun, AnArchiveWithAnotherTopFolderIsNamedAndTheRunGoesOn)
{
    fs::create_directories(D().Host(Library));
    fixtures::SetupFolder& setup = Setup();
    setup.AddArchive("good.tar", fixtures::Pack("good"));
    setup.AddArchive("other.tar", {File("elsewhere/services/tamborels/designs/odd.jpg", "odd")});

    Texts expectedBoxes;
    for (const std::string& archive : ArchivesInFolderOrder(setup.Folder())) {
        if (archive == "other.tar") expectedBoxes.push_back("Error extracting Tar file: other.tar");
    }
    expectedBoxes.push_back(Finished);
    EXPECT_EQ(Run(), expectedBoxes);

    EXPECT_EQ(DriveD(), Under(Library, Merge(fixtures::LibraryContent("good"),
                                             {{"elsewhere/services/tamborels/designs/odd.jpg", "odd"}})));
}

TEST_F(InstallationRun, WithoutArchivesNothingOnDiskChanges)
{
    OldInstallation(Library, Join(OldJpegFiles, OldMasks));
    Setup();
    const testing_support::TreeSnapshot before = Snapshot(D().Root());

    EXPECT_EQ(Run(), Texts{"No Tar files found"});

    EXPECT_EQ(Snapshot(D().Root()), before);
}

TEST_F(InstallationRun, AMissingTargetFolderIsReportedAndNothingChanges)
{
    fixtures::Write(D().Host("Mervadex"), {File("Library/Tamborels.jpg", "not a folder")});
    Setup().AddArchive("pack.tar", fixtures::Pack("A"));
    const testing_support::TreeSnapshot before = Snapshot(D().Root());

    EXPECT_EQ(Run(), Texts{"Installation directory does not exist!"});

    EXPECT_EQ(Snapshot(D().Root()), before);
}

TEST_F(InstallationRun, ASetupFolderWithBlanksInItsPathFindsItsTar)
{
    fs::create_directories(D().Host(Library));
    Setup("Setup Files/Tamborels V2 pack").AddArchive("pack.tar", fixtures::Pack("A"));

    EXPECT_EQ(Run(), Texts{Finished});

    EXPECT_EQ(DriveD(), Under(Library, fixtures::LibraryContent("A")));
}

// Archive names that would split into several words, or read as options, if they were not passed
// as one argument: each is extracted, and nothing else is.
struct ArchiveNameCase {
    const char* label;
    std::string name;
};

class ArchiveName : public InstallationRun, public testing::WithParamInterface<ArchiveNameCase> {};

TEST_P(ArchiveName, IsOneArgumentWhateverItHolds)
{
    const ArchiveNameCase& c = GetParam();
    fs::create_directories(D().Host(Library));
    Setup().AddArchive(c.name, fixtures::Pack("Q"));
    // What a split name would open instead: an archive in the target folder and one above it.
    const std::vector<Entry> decoy{File("mx5300alfa/services/tamborels/designs/decoy.jpg", "decoy")};
    fixtures::MakeArchive(D().Host(Library + "/decoy"), decoy);
    // The same bytes in both places: two archives made a second apart would differ in their times.
    fs::copy_file(D().Host(Library + "/decoy"), D().Host("Mervadex/Library/decoy.tar"));
    const std::string decoyBytes = ReadFile(D().Host(Library + "/decoy"));

    EXPECT_EQ(Run(), Texts{Finished});

    Files disk = DriveD();
    EXPECT_EQ(disk["Mervadex/Library/decoy.tar"], decoyBytes);
    EXPECT_EQ(disk[Library + "/decoy"], decoyBytes);
    disk.erase("Mervadex/Library/decoy.tar");
    disk.erase(Library + "/decoy");
    EXPECT_EQ(disk, Under(Library, fixtures::LibraryContent("Q")))
        << "only the named archive was extracted, and only into the target";
}

INSTANTIATE_TEST_SUITE_P(
    QuotesAndBlanks, ArchiveName,
    testing::Values(ArchiveNameCase{"blanks", "pack of designs.tar"},
                    ArchiveNameCase{"optionWords", "--directory=.. decoy -C .. x.tar"},
                    ArchiveNameCase{"quoteAndBlank", "a \"b.tar"},
                    ArchiveNameCase{"quotedOption", "decoy\" -C \".. x.tar"},
                    ArchiveNameCase{"quotedSecondArchive", "decoy\" \"x.tar"},
                    ArchiveNameCase{"backslashesBeforeAQuote", "a\\\\\" b.tar"}),
    [](const testing::TestParamInfo<ArchiveNameCase>& item) { return std::string(item.param.label); });

TEST_F(InstallationRun, ABackupThatCannotCompleteInstallsNothing)
{
    OldInstallation(Library, Join(OldJpegFiles, OldMasks));
    // A file holds the backup folder's name: no folder can be made there, nothing moved into it.
    fixtures::Write(D().Host("Mervadex/Library"), {File("Tamborels_OLD", "a file in the way")});
    Setup().AddArchive("pack.tar", fixtures::Pack("A"));
    const testing_support::TreeSnapshot before = Snapshot(D().Root());

    EXPECT_EQ(Run(), Texts{"Old Tamborels could not be moved to D:\\Mervadex\\Library\\Tamborels_OLD\\"});

    EXPECT_EQ(Snapshot(D().Root()), before);
}

TEST_F(InstallationRun, WithoutTheTarProgramEachArchiveIsReported)
{
    OldInstallation(Library, OldJpegFiles);
    fixtures::SetupFolder& setup = Setup("setup", false);
    setup.AddArchive("one.tar", fixtures::Pack("one"));
    setup.AddArchive("two.tar", fixtures::Pack("two"));

    Texts expectedBoxes{LibraryBackupText};
    for (const std::string& archive : ArchivesInFolderOrder(setup.Folder())) {
        expectedBoxes.push_back("Error extracting Tar file: " + archive);
    }
    expectedBoxes.push_back(Finished);
    EXPECT_EQ(Run(), expectedBoxes);

    EXPECT_EQ(DriveD(), Merge(Under(LibraryBackup, AsFiles(OldJpegFiles)), {{Library, "<empty folder>"}}));
}

// Where in the unpacked folder a hostile archive puts a link to a folder outside the drive.
struct HostileCase {
    const char* label;
    bool libraryLayout;
    std::vector<Entry> (*entries)(const std::string& outside);
};

std::vector<Entry> TopFolderIsALink(const std::string& outside) { return {Link("mx5300alfa", outside)}; }
std::vector<Entry> ServicesIsALink(const std::string& outside)
{
    return {File("mx5300alfa/readme.txt", "readme"), Link("mx5300alfa/services", outside + "/services")};
}
std::vector<Entry> DesignsIsALink(const std::string& outside)
{
    return {File("mx5300alfa/services/tamborels/cover.jpg", "cover"),
            Link("mx5300alfa/services/tamborels/designs", outside + "/services/tamborels/designs")};
}

class HostileArchive : public InstallationRun, public testing::WithParamInterface<HostileCase> {};

TEST_P(HostileArchive, CannotReachOutsideTheTarget)
{
    const HostileCase& c = GetParam();
    const TempDrive outside('E');
    fixtures::Write(outside.Root(), fixtures::Pack("outside"));
    const fs::path outsideRoot = outside.Host("mx5300alfa");
    fs::create_directories(D().Host(c.libraryLayout ? Library : Services));
    Setup().AddArchive("hostile.tar", c.entries(outsideRoot.string()));
    const testing_support::TreeSnapshot before = Snapshot(outside.Root());

    EXPECT_EQ(Run(), (Texts{"Error extracting Tar file: hostile.tar", Finished}));

    EXPECT_EQ(Snapshot(outside.Root()), before);
    const std::string target = c.libraryLayout ? Library : Services;
    EXPECT_EQ(DriveD(), (Files{{target, "<empty folder>"}})) << "nothing arrived, the unpacked folder is gone";
}

INSTANTIATE_TEST_SUITE_P(
    Links, HostileArchive,
    testing::Values(HostileCase{"topFolder", true, TopFolderIsALink},
                    HostileCase{"servicesFolderInTheServicesLayout", false, ServicesIsALink},
                    HostileCase{"designsFolderInTheLibraryLayout", true, DesignsIsALink}),
    [](const testing::TestParamInfo<HostileCase>& item) { return std::string(item.param.label); });

TEST_F(InstallationRun, ALinkFromOneArchiveDoesNotLeadTheNextOneOutside)
{
    const TempDrive outside('E');
    fixtures::Write(outside.Root(), fixtures::Pack("outside"));
    fs::create_directories(D().Host(Services));
    fixtures::SetupFolder& setup = Setup();
    setup.AddArchive("one.tar", {File("placeholder", "")});
    setup.AddArchive("two.tar", {File("placeholder", "")});
    const Texts order = ArchivesInFolderOrder(setup.Folder());
    ASSERT_EQ(order.size(), 2u);
    // The link comes first, whichever name the folder delivers first; the next pack follows it.
    setup.AddArchive(order[0], DesignsIsALink(outside.Host("mx5300alfa").string()));
    setup.AddArchive(order[1], fixtures::Pack("next"));
    const testing_support::TreeSnapshot before = Snapshot(outside.Root());

    EXPECT_EQ(Run(), Texts{Finished});

    // The link went into the target as a link; the next pack's designs were not written through it.
    EXPECT_EQ(Snapshot(outside.Root()), before);
    EXPECT_TRUE(fs::is_symlink(D().Host(Services + "/designs")));
    EXPECT_EQ(ReadFile(D().Host(Services + "/cover.jpg")), "next cover");
}

}  // namespace
