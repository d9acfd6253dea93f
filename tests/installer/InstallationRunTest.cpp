// The installation run end to end on the headless driver: real packs unpacked by the host's tar, the disk and every box checked.
#include "InstallationRunFixture.h"

#include "Attributes.h"
#include "FileHolder.h"
#include "Gzip.h"
#include "HostileTar.h"
#include "Links.h"
#include "ParamLabel.h"
#include "Wine.h"
#include "Zip.h"

#include "win32/FaultSeam.h"
#include "win32/FileAttributes.h"
#include "win32/FolderLock.h"
#include "win32/LastError.h"
#include "win32/ShortPathName.h"
#include "win32/CodePage.h"
#include "win32/ErrorText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace installer_testing;
using testing_support::PrintTo;

// The receipt that an earlier installation of another pack left in the target.
const std::string EarlierReceipt = "tamborels-pack-0123456789abcdef.receipt";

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
    testing_support::NamedByLabel());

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
        // The older backup's files step aside under numbered names; none is replaced.
        OldContentCase{"repeatedOverAnOlderBackup",
                       Join(OldJpegFiles, OldMasks),
                       {File("old.jpg", "older jpeg"), File("old_001.jpg", "oldest jpeg"),
                        File("Masks/square.png", "older square mask"), File("earlier.jpg", "earlier jpeg")},
                       true,
                       Merge(AsFiles(Join(OldJpegFiles, OldMasks)),
                             {{"old_001.jpg", "oldest jpeg"},
                              {"old_002.jpg", "older jpeg"},
                              {"Masks/square_001.png", "older square mask"},
                              {"earlier.jpg", "earlier jpeg"}}),
                       {}},
        // A folder, or a file where a folder comes, in the way of what is backed up steps aside too.
        OldContentCase{"olderBackupHoldsFoldersAndFilesInTheWay",
                       Join(OldJpegFiles, OldMasks),
                       {File("old.jpg/kept.txt", "a folder named like a JPEG file"),
                        File("Masks/fine", "a file where the new backup has a folder")},
                       true,
                       Merge(AsFiles(Join(OldJpegFiles, OldMasks)),
                             {{"old_001.jpg/kept.txt", "a folder named like a JPEG file"},
                              {"Masks/fine_001", "a file where the new backup has a folder"}}),
                       {}}),
    testing_support::NamedByLabel());

// Three packs in a row over the user's own files: every version of every file is still on the
// disk, the latest backup under the plain names and each older one beside it.
TEST_F(InstallationRun, ThreeInstallationsInARowKeepEveryVersionOfEveryFile)
{
    OldInstallation(Services, {File("cover.jpg", "the user's cover"), File("Masks/m.png", "the user's mask"),
                               File("Masks/round.jpg", "the user's round mask")});
    fixtures::SetupFolder& setup = Setup();
    const std::vector<std::string> packs{"A", "B", "A"};
    for (std::size_t i = 0; i < packs.size(); ++i) {
        SCOPED_TRACE("installation " + std::to_string(i + 1) + " (pack " + packs[i] + ")");
        fs::remove(setup.Folder() / "pack.tar");
        setup.AddArchive("pack.tar", fixtures::Pack(packs[i]));
        if (i > 0) RememberTargetAsOld(Services);
        EXPECT_EQ(Run(), (Texts{ServicesBackupText, Finished}));
    }

    const Files backup = PlacedContents(D().Host(ServicesBackup));
    EXPECT_EQ(backup, (Files{{"cover.jpg", "B cover"},
                             {"cover_001.jpg", "the user's cover"},
                             {"cover_002.jpg", "A cover"},
                             {"Masks/m.png", "the user's mask"},
                             {"Masks/round.jpg", "B round mask"},
                             {"Masks/round_001.jpg", "the user's round mask"},
                             {"Masks/round_002.jpg", "A round mask"}}));
    EXPECT_EQ(PlacedContents(D().Host(Services)),
              Merge(fixtures::ServicesContent("A"), {{"designs/B-only.jpg", "B only"}}));
}

// JPEG files that the folder listing marks hidden or system are old content like any other.
TEST_F(InstallationRun, HiddenAndSystemJpegFilesAreBackedUpToo)
{
    OldInstallation(Library, {File(".thumb.jpg", "hidden by its name"), File("marked.jpg", "marked hidden"),
                              File("system.jpg", "marked system"), File("rose.jpg", "the user's rose")});
    ASSERT_TRUE(win32::SetFileAttributesW(u"D:\\Mervadex\\Library\\Tamborels\\marked.jpg", win32::faHidden));
    ASSERT_TRUE(win32::SetFileAttributesW(u"D:\\Mervadex\\Library\\Tamborels\\system.jpg", win32::faSysFile));
    Setup().AddArchive("pack.tar", fixtures::Pack("A"));

    EXPECT_EQ(Run(), (Texts{LibraryBackupText, Finished}));

    EXPECT_EQ(PlacedContents(D().Host(LibraryBackup)), (Files{{".thumb.jpg", "hidden by its name"},
                                                                  {"marked.jpg", "marked hidden"},
                                                                  {"system.jpg", "marked system"},
                                                                  {"rose.jpg", "the user's rose"}}));
    const win32::DWORD backedUp = win32::GetFileAttributesW(u"D:\\Mervadex\\Library\\Tamborels_OLD\\system.jpg");
    EXPECT_EQ(testing_support::BesideArchive(backedUp), win32::faSysFile);
}

// An older backup that cannot step aside for a JPEG file of the same name: the commit stops there,
// what it made is undone, and nothing of the old content or the pack has moved.
TEST_F(InstallationRun, AnOlderBackupThatCannotStepAsideStopsTheRunWithNothingChanged)
{
    // No numbered name of this one fits beside it: 255 bytes are as long as a name can be.
    const std::string longName = std::string(251, 'n') + ".jpg";
    OldInstallation(Library, Join({File(longName, "the user's long one"), File("old.jpg", "old jpeg")}, OldMasks));
    fixtures::Write(D().Host(LibraryBackup), {File(longName, "an older long one")});
    Setup().AddArchive("pack.tar", {File("mx5300alfa/services/tamborels/designs/" + longName, "the pack's")});
    const testing_support::TreeSnapshot before = Snapshot(D().Root());

    // The box names the older one, which cannot step aside, in the system's words.
    const Texts boxes = Run();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].starts_with("Old Tamborels could not be moved to D:\\Mervadex\\Library\\Tamborels_OLD\\\n"
                                     "D:\\Mervadex\\Library\\Tamborels_OLD\\" + longName + ": "))
        << boxes[0];
    EXPECT_TRUE(boxes[0].ends_with(".\nNothing was changed.")) << boxes[0];

    EXPECT_EQ(Report.Ending(), SetupExitCode::BackupIncomplete);
    EXPECT_EQ(Snapshot(D().Root()), before) << "the user's long one, the older one and Masks all where they were";
}

// Targets that would put the backup inside the target, or the installation into a drive's root.
struct RefusedTargetCase {
    const char* label;
    std::string typed;
};

class RefusedTarget : public InstallationRun, public testing::WithParamInterface<RefusedTargetCase> {};

TEST_P(RefusedTarget, IsReportedBeforeAnythingIsTouched)
{
    OldInstallation(Library, Join(OldJpegFiles, OldMasks));
    fixtures::Write(D().Root(), {File("root.jpg", "a JPEG file in the drive's root")});
    Setup().AddArchive("pack.tar", fixtures::Pack("A"));
    const testing_support::TreeSnapshot before = Snapshot(D().Root());

    EXPECT_EQ(Run(GetParam().typed), Texts{"Installation directory does not exist!"});

    EXPECT_EQ(Snapshot(D().Root()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, RefusedTarget,
    testing::Values(RefusedTargetCase{"empty", ""}, RefusedTargetCase{"driveAlone", "D:"},
                    RefusedTargetCase{"driveRoot", "D:\\"}, RefusedTargetCase{"driveRootTwice", "D:\\\\"},
                    RefusedTargetCase{"hostRoot", "/"},
                    RefusedTargetCase{"dotAfterTheTarget", "D:\\Mervadex\\Library\\Tamborels\\."},
                    RefusedTargetCase{"dotDotAfterTheTarget", "D:\\Mervadex\\Library\\Tamborels\\Masks\\.."},
                    RefusedTargetCase{"dotAfterASlash", "D:\\Mervadex\\Library\\Tamborels/."},
                    RefusedTargetCase{"dotDotAfterASlash", "D:\\Mervadex\\Library\\Tamborels\\Masks/.."}),
    testing_support::NamedByLabel());

// A host path typed as the edit box takes it: "/" ends a folder name as "\" does.
TEST_F(InstallationRun, AHostPathTypedWithSlashesHasItsBackupBesideIt)
{
    OldInstallation(Library, Join(OldJpegFiles, OldMasks));
    Setup().AddArchive("pack.tar", fixtures::Pack("A"));
    const std::string host = D().Host(Library).string();

    EXPECT_EQ(Run(host + "/"), (Texts{"Old Tamborels have been copied to " + host + "_OLD\\", Finished}));

    EXPECT_EQ(DriveD(), Merge(Under(Library, fixtures::LibraryContent("A")),
                              Under(LibraryBackup, AsFiles(Join(OldJpegFiles, OldMasks)))));
}

// The setup folder typed as the target (with neither known folder, in the services layout): the
// archives beside the program are only read.
TEST_F(InstallationRun, TheSetupFolderAsTheTargetKeepsItsArchives)
{
    Setup().AddArchive("pack.tar", fixtures::Pack("A"));

    EXPECT_EQ(Run("S:\\setup"), Texts{Finished});

    EXPECT_EQ(ReadFile(S().Host("setup/designs/rose.jpg")), "A rose");
    EXPECT_FALSE(fs::exists(S().Host("setup/.tamborels-unpacking")));
}

TEST_F(InstallationRun, ASecondInstallationIntoTheSameTargetEndsWithoutTouchingIt)
{
    OldInstallation(Library, Join(OldJpegFiles, OldMasks));
    Setup().AddArchive("pack.tar", fixtures::Pack("A"));
    const testing_support::TreeSnapshot before = Snapshot(D().Root());
    const win32::FolderLock running = win32::LockFolderW(u"D:\\Mervadex\\Library\\Tamborels\\");
    ASSERT_TRUE(running.Held());

    EXPECT_EQ(Run(), Texts{"Another installation into D:\\Mervadex\\Library\\Tamborels\\ is running. Start the "
                           "setup again once it has finished."});

    EXPECT_EQ(Snapshot(D().Root()), before);
}

// An archive that tar cannot unpack whole, though it reads whole: a part of the pack would arrive.
struct FailingTarCase {
    const char* label;
    void (*make)(const fs::path& archive);
};

void TruncatedArchive(const fs::path& archive)
{
    fixtures::MakeArchive(archive, {File("mx5300alfa/services/tamborels/designs/first.jpg", "complete"),
                                    File("mx5300alfa/services/tamborels/designs/big.jpg", std::string(200000, 'B'))});
    fs::resize_file(archive, 120 * 1024);
}

void MemberPathTooLong(const fs::path& archive)
{
    const std::string designs = "mx5300alfa/services/tamborels/designs/";
    fixtures::WriteTar(archive, [&](const auto& add) {
        add(fixtures::TarFile(designs + "first.jpg", "complete"));
        std::string deep = designs;
        while (deep.size() < 5000) deep.append(200, 'd').append("/");
        add(fixtures::TarFile(deep + "deep.jpg", "too deep"));
    });
}

class FailingTar : public InstallationRun, public testing::WithParamInterface<FailingTarCase> {};

// tar unpacks in private before anything of the user's moves: its failure refuses the whole pack,
// and the old content stays where it is.
TEST_P(FailingTar, RefusesThePackWithNothingChanged)
{
    OldInstallation(Library, OldJpegFiles);
    fixtures::SetupFolder& setup = Setup();
    GetParam().make(setup.Folder() / "broken.tar");
    const testing_support::TreeSnapshot before = Snapshot(D().Root());

    // GNU tar ends with a code of its own; where a tar leaves what it could, that is not what the checks read.
    EXPECT_TRUE(IsRefusal(Run(), "broken.tar", "Tar "));

    EXPECT_EQ(Report.Ending(), SetupExitCode::PackRefused);
    EXPECT_EQ(Snapshot(D().Root()), before);
}

INSTANTIATE_TEST_SUITE_P(Archives, FailingTar, testing::Values(FailingTarCase{"memberPathTooLong", MemberPathTooLong}),
                         testing_support::NamedByLabel());

// The receipt names the pack in place and nothing else: an installation replaces an earlier pack's
// receipt with its own, hidden, and the backup takes none of them.
TEST_F(InstallationRun, AnInstallationLeavesOneHiddenReceiptOfItsOwnThatNoBackupTakes)
{
    OldInstallation(Library, Join(OldJpegFiles, OldMasks));
    // Beside an earlier pack's receipt, hidden as the setup leaves it, one that someone made read-only.
    const std::string readOnlyReceipt = "tamborels-pack-fedcba9876543210.receipt";
    fixtures::Write(D().Host(Library), {File(EarlierReceipt, "an earlier pack"), File(readOnlyReceipt, "a pack before")});
    ASSERT_TRUE(win32::SetFileAttributesW(win32::AnsiToWide("D:\\Mervadex\\Library\\Tamborels\\" + EarlierReceipt),
                                          win32::faHidden));
    ASSERT_TRUE(win32::SetFileAttributesW(win32::AnsiToWide("D:\\Mervadex\\Library\\Tamborels\\" + readOnlyReceipt),
                                          win32::faReadOnly | win32::faHidden));
    Setup().AddArchive("pack.tar", fixtures::Pack("A"));

    EXPECT_EQ(Run(), (Texts{LibraryBackupText, Finished}));
    EXPECT_FALSE(fs::exists(D().Host(Library + "/.tamborels-unpacking"))) << "an earlier receipt stayed in the private folder";

    const Files receipts = ReceiptsOnD();
    ASSERT_EQ(receipts.size(), 1U);
    EXPECT_TRUE(receipts.begin()->first.starts_with(Library + "/tamborels-pack-")) << receipts.begin()->first;
    const std::string name = fs::path(receipts.begin()->first).filename().string();
    EXPECT_NE(win32::GetFileAttributesW(win32::AnsiToWide("D:\\Mervadex\\Library\\Tamborels\\" + name)) & win32::faHidden, 0U);
    EXPECT_EQ(ReceiptsOf(fixtures::Contents(D().Host(LibraryBackup))), Files{}) << "a receipt went into the backup";
}

// A run that ends without the pack in place keeps the earlier receipt, with the pack it names: one
// refused before anything moved, and one whose commit stopped and was undone, which had taken the
// receipt aside with its first step.
TEST_F(InstallationRun, ARunThatEndsWithoutThePackInPlaceKeepsTheEarlierReceipt)
{
    const struct {
        const char* how;
        void (*make)(const fs::path& archive);
        int renamesMade;  // the commit's renames before the one that fails; none: no rename fails
        SetupExitCode ending;
        std::string boxStart;
    } cases[] = {
        {"tar fails", MemberPathTooLong, -1, SetupExitCode::PackRefused, "Error extracting Tar file: broken.tar\nTar "},
        {"the pack is refused", [](const fs::path& archive) { fixtures::MakeArchive(archive, {File("other/x.jpg", "x")}); },
         -1, SetupExitCode::PackRefused, Refused("broken.tar", "It holds no folder mx5300alfa.")},
        {"the commit stops in the backup",
         [](const fs::path& archive) { fixtures::MakeArchive(archive, fixtures::Pack("A")); }, 1,
         SetupExitCode::BackupIncomplete, "Old Tamborels could not be moved to D:\\Mervadex\\Library\\Tamborels_OLD\\\n"},
        {"the commit stops in the placement",
         [](const fs::path& archive) { fixtures::MakeArchive(archive, fixtures::Pack("A")); }, 4,
         SetupExitCode::BackupIncomplete, "The pack could not be put in place in D:\\Mervadex\\Library\\Tamborels\\\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        OldInstallation(Library, OldJpegFiles);
        fixtures::Write(D().Host(Library), {File(EarlierReceipt, "an earlier pack")});
        fixtures::SetupFolder& setup = Setup(c.how);
        c.make(setup.Folder() / "broken.tar");
        if (c.renamesMade >= 0) win32::FailCallsAfter(win32::FileService::Move, c.renamesMade, 1, win32::ErrorWriteProtect);

        const Texts boxes = Run();
        win32::FailNextCalls(win32::FileService::Move, 0, win32::ErrorSuccess);

        ASSERT_FALSE(boxes.empty());
        EXPECT_TRUE(boxes.back().starts_with(c.boxStart)) << boxes.back();
        EXPECT_EQ(Report.Ending(), c.ending);
        EXPECT_EQ(ReceiptsOnD(), (Files{{Library + "/" + EarlierReceipt, "an earlier pack"}}));
        fs::remove_all(D().Host(Library));
        fs::remove_all(D().Host(LibraryBackup));
    }
}

// What stays in the target stays true: the earlier receipt goes aside with the commit's first step,
// and where it cannot, the commit stops before anything else has moved.
TEST_F(InstallationRun, AnEarlierReceiptThatCannotGoAsideStopsTheRunWithNothingChanged)
{
    OldInstallation(Library, Join(OldJpegFiles, OldMasks));
    fixtures::Write(D().Host(Library), {File(EarlierReceipt, "an earlier pack")});
    Setup().AddArchive("pack.tar", fixtures::Pack("A"));
    const testing_support::TreeSnapshot before = Snapshot(D().Root());
    win32::FailNextCalls(win32::FileService::Move, 1, win32::ErrorWriteProtect);

    const Texts boxes = Run();
    win32::FailNextCalls(win32::FileService::Move, 0, 0);

    EXPECT_EQ(boxes, Texts{"The receipt of a pack installed before could not be removed from "
                           "D:\\Mervadex\\Library\\Tamborels\\\nD:\\Mervadex\\Library\\Tamborels\\" + EarlierReceipt + ": " +
                           win32::SystemErrorText(win32::ErrorWriteProtect) + ".\nNothing was changed."});
    EXPECT_EQ(Report.Ending(), SetupExitCode::BackupIncomplete);
    EXPECT_EQ(Snapshot(D().Root()), before);
}

// Content that cannot take its place in the target without losing what the user keeps there: a
// folder where the pack places a file, a file where it places a folder. Found before anything moves;
// the box names it and says what to do.
struct InTheWayCase {
    const char* label;
    Entry inTheWay;
    std::string told;
};

class InTheWay : public InstallationRun, public testing::WithParamInterface<InTheWayCase> {};

TEST_P(InTheWay, StopsTheRunWithNothingChanged)
{
    OldInstallation(Library, Join(OldJpegFiles, {GetParam().inTheWay}));
    Setup().AddArchive("pack.tar", fixtures::Pack("A"));
    const testing_support::TreeSnapshot before = Snapshot(D().Root());

    EXPECT_EQ(Run(), Texts{"The setup cannot install into D:\\Mervadex\\Library\\Tamborels\\: "
                           "D:\\Mervadex\\Library\\Tamborels\\" + GetParam().told +
                           ". Move it elsewhere, then start the setup again. Nothing was changed."});

    EXPECT_EQ(Report.Ending(), SetupExitCode::BackupIncomplete);
    EXPECT_EQ(Snapshot(D().Root()), before);
}

INSTANTIATE_TEST_SUITE_P(
    OfTheOtherKind, InTheWay,
    testing::Values(InTheWayCase{"aFolderWhereThePackPlacesAFile",
                                 File("rose.jpg/notes.txt", "the user's folder named like a design"),
                                 "rose.jpg is a folder where the pack places the file rose.jpg"},
                    InTheWayCase{"aFileWhereThePackPlacesAFolder",
                                 File("shapes", "the user's file named like a folder of designs"),
                                 "shapes is a file or a link where the pack places the folder shapes"}),
    testing_support::NamedByLabel());

TEST_F(InstallationRun, AFileOfOneArchiveWhereTheNextHasAFolderReportsTheNext)
{
    fs::create_directories(D().Host(Library));
    fixtures::SetupFolder& setup = Setup();
    setup.AddArchive("one.tar", {File("placeholder", "")});
    setup.AddArchive("two.tar", {File("placeholder", "")});
    const Texts order = ArchivesInInstallOrder(setup.Folder());
    ASSERT_EQ(order.size(), 2u);
    setup.AddArchive(order[0], {File("mx5300alfa/services/tamborels/designs/shapes", "a file named shapes")});
    setup.AddArchive(order[1], fixtures::Pack("next"));

    EXPECT_EQ(Run(), Texts{Refused(order[1], "It holds mx5300alfa\\services\\tamborels\\designs\\shapes as a folder "
                                             "where an archive before it holds a file.")});

    EXPECT_EQ(Report.Ending(), SetupExitCode::PackRefused);
    EXPECT_EQ(DriveD(), (Files{{Library, "<empty folder>"}})) << "neither archive is installed";
}

TEST_F(InstallationRun, OfTwoArchivesTheLaterOneWinsASharedFile)
{
    fs::create_directories(D().Host(Library));
    fixtures::SetupFolder& setup = Setup();
    setup.AddArchive("one.tar", fixtures::Pack("one"));
    setup.AddArchive("two.tar", fixtures::Pack("two"));
    const Texts order = ArchivesInInstallOrder(setup.Folder());
    ASSERT_EQ(order.size(), 2u);
    const std::string first = order[0].substr(0, 3);
    const std::string second = order[1].substr(0, 3);

    EXPECT_EQ(Run(), Texts{Finished});

    Files expected = Merge(fixtures::LibraryContent(first), fixtures::LibraryContent(second));
    EXPECT_EQ(expected["rose.jpg"], second + " rose");
    EXPECT_EQ(DriveD(), Under(Library, expected));
}

// The archives' names in the order they install: by their upper case, so "_extra" after "Tulips" but
// "leaves" and "moss" first, where their bytes would put "Roses", "Tulips", "_extra", "leaves", "moss".
const Texts ArchiveStemsInInstallOrder{"leaves", "moss", "Roses", "Tulips", "_extra"};

// The archives a receipt's text names, in its order: the order that makes the pack's identity.
Texts ArchivesNamedIn(const std::string& receipt)
{
    Texts names;
    std::istringstream lines(receipt);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("archive: ")) names.push_back(line.substr(line.rfind(' ') + 1));
    }
    return names;
}

// One setup folder is one pack: made with its archives in one order or in the reverse, it installs
// them in the order of their names, leaves a receipt of one name, and the same archive's file wins
// where they all carry one. A file system that lists by creation, oldest or newest first, lists one
// of the two folders in another order; one that hashes names, most likely both.
TEST_F(InstallationRun, ASetupFolderIsOnePackWhateverOrderItsArchivesWereMadeIn)
{
    Texts inInstallOrder;
    Files expected;
    for (const std::string& stem : ArchiveStemsInInstallOrder) {
        inInstallOrder.push_back(stem + ".tar");
        expected = Merge(expected, fixtures::LibraryContent(stem));
    }
    ASSERT_EQ(expected["rose.jpg"], "_extra rose");
    // Made once, so that both setup folders hold the very same bytes (tar writes the time of each file).
    const fs::path made = S().Host("made");
    fs::create_directories(made);
    for (const std::string& stem : ArchiveStemsInInstallOrder) {
        fixtures::MakeArchive(made / (stem + ".tar"), fixtures::Pack(stem));
    }
    Texts reversed = inInstallOrder;
    std::reverse(reversed.begin(), reversed.end());

    std::set<std::string> receiptNames;
    for (const auto& [folder, names] : {std::pair{"reversed", reversed}, std::pair{"sorted", inInstallOrder}}) {
        SCOPED_TRACE(folder);
        fs::create_directories(D().Host(Library));
        const fixtures::SetupFolder& setup = Setup(folder);
        for (const std::string& name : names) fs::copy_file(made / name, setup.Folder() / name);

        EXPECT_EQ(Run(), Texts{Finished});

        EXPECT_EQ(DriveD(), Under(Library, expected));
        const Files receipts = ReceiptsOnD();
        ASSERT_EQ(receipts.size(), 1u);
        receiptNames.insert(receipts.begin()->first);
        EXPECT_EQ(ArchivesNamedIn(receipts.begin()->second), inInstallOrder);
        fs::remove_all(D().Host(Library));
    }
    EXPECT_EQ(receiptNames.size(), 1u) << "one pack, one receipt name";
}

// Packs that could never install, refused before anything is touched: the one box names the
// archive and why, and the drive is as it was; the good archives of the pack are not installed either.
struct RefusedPackCase {
    const char* label;
    // Writes the pack into the setup folder; gives the archive the box names and the start of the reason.
    std::pair<std::string, std::string> (*make)(const fixtures::SetupFolder& setup);
};

class RefusedPack : public InstallationRun, public testing::WithParamInterface<RefusedPackCase> {};

TEST_P(RefusedPack, TouchesNothingAndSaysWhy)
{
    OldInstallation(Library, Join(OldJpegFiles, OldMasks));
    const auto [archive, reason] = GetParam().make(Setup());
    const testing_support::TreeSnapshot before = Snapshot(D().Root());

    const Texts boxes = Run();

    EXPECT_TRUE(IsRefusal(boxes, archive, reason));
    EXPECT_EQ(Snapshot(D().Root()), before);
}

std::pair<std::string, std::string> Truncated(const fixtures::SetupFolder& setup)
{
    TruncatedArchive(setup.Folder() / "broken.tar");
    return {"broken.tar", "It cannot be read whole: "};
}

std::pair<std::string, std::string> AnotherTopFolderBesideAGoodArchive(const fixtures::SetupFolder& setup)
{
    setup.AddArchive("good.tar", fixtures::Pack("good"));
    setup.AddArchive("other.tar", {File("elsewhere/services/tamborels/designs/odd.jpg", "odd")});
    return {"other.tar", "It holds no folder mx5300alfa."};
}

std::pair<std::string, std::string> NothingInTheDesigns(const fixtures::SetupFolder& setup)
{
    setup.AddArchive("covers.tar", {File("mx5300alfa/services/tamborels/cover.jpg", "a cover, no designs")});
    return {"covers.tar", "It holds nothing in mx5300alfa\\services\\tamborels\\designs\\."};
}

// Only the folders on the way down to the designs, no file at all: nothing to install, so the old
// content must not go aside for it.
std::pair<std::string, std::string> OnlyTheFoldersToTheContent(const fixtures::SetupFolder& setup)
{
    fixtures::WriteTar(setup.Folder() / "folders.tar", [](const auto& add) {
        for (const char* folder : {"mx5300alfa/", "mx5300alfa/services/", "mx5300alfa/services/tamborels/",
                                   "mx5300alfa/services/tamborels/designs/"}) {
            add(fixtures::TarFolder(folder));
        }
    });
    return {"folders.tar", "It holds nothing in mx5300alfa\\services\\tamborels\\designs\\."};
}

// Of three archives, the one the run would come to last fails: the first two are not installed either.
std::pair<std::string, std::string> TheThirdOfThree(const fixtures::SetupFolder& setup)
{
    for (const char* name : {"one.tar", "two.tar", "three.tar"}) setup.AddArchive(name, {File("placeholder", "")});
    const Texts order = ArchivesInInstallOrder(setup.Folder());
    setup.AddArchive(order[0], fixtures::Pack("first"));
    setup.AddArchive(order[1], fixtures::Pack("second"));
    // No file of a Windows host can be named aux.jpg: the archive is written header by header.
    fs::remove(setup.Folder() / order[2]);
    fixtures::WriteTar(setup.Folder() / order[2], [](const auto& add) {
        add(fixtures::TarFile("mx5300alfa/services/tamborels/designs/rose.jpg", "third rose"));
        add(fixtures::TarFile("mx5300alfa/services/tamborels/designs/aux.jpg", "a device"));
    });
    return {order[2], "Its member mx5300alfa/services/tamborels/designs/aux.jpg has a name Windows cannot hold: a "
                      "device name (AUX)."};
}

// Two folders whose Greek names differ only in case: Windows would unpack both into one.
std::pair<std::string, std::string> GreekFoldersDifferingOnlyInCase(const fixtures::SetupFolder& setup)
{
    // No Windows host can hold both folders: the archive is written header by header.
    fixtures::WriteTar(setup.Folder() / "album.tar", [](const auto& add) {
        add(fixtures::TarFile("mx5300alfa/services/tamborels/designs/Άλμπουμ/one.jpg", "one"));
        add(fixtures::TarFile("mx5300alfa/services/tamborels/designs/άλμπουμ/other.jpg", "other"));
    });
    return {"album.tar", "Its member mx5300alfa/services/tamborels/designs/άλμπουμ/other.jpg holds άλμπουμ where "
                         "another holds Άλμπουμ: Windows takes names that differ only in case for one."};
}

INSTANTIATE_TEST_SUITE_P(
    Packs, RefusedPack,
    testing::Values(RefusedPackCase{"truncated", Truncated},
                    RefusedPackCase{"anotherTopFolderBesideAGoodArchive", AnotherTopFolderBesideAGoodArchive},
                    RefusedPackCase{"nothingInTheDesigns", NothingInTheDesigns},
                    RefusedPackCase{"onlyTheFoldersToTheContent", OnlyTheFoldersToTheContent},
                    RefusedPackCase{"theThirdOfThree", TheThirdOfThree},
                    RefusedPackCase{"greekFoldersDifferingOnlyInCase", GreekFoldersDifferingOnlyInCase}),
    testing_support::NamedByLabel());

// Packs that install however their maker's tools spelt them: members that begin with "./" (as
// `tar -cf pack.tar ./mx5300alfa` writes them), and names alike in case that lie in different folders.
struct InstallingPackCase {
    const char* label;
    std::vector<fixtures::TarMember> members;
    Files installed;  // what the target holds afterwards
};

class InstallingPack : public InstallationRun, public testing::WithParamInterface<InstallingPackCase> {};

TEST_P(InstallingPack, IsPlacedWhole)
{
    fs::create_directories(D().Host(Library));
    fixtures::WriteTar(Setup().Folder() / "pack.tar", [&](const auto& add) {
        for (const fixtures::TarMember& member : GetParam().members) add(member);
    });

    EXPECT_EQ(Run(), Texts{Finished});

    EXPECT_EQ(DriveD(), Under(Library, GetParam().installed));
}

const std::string DesignsFolder = "mx5300alfa/services/tamborels/designs/";

INSTANTIATE_TEST_SUITE_P(
    Packs, InstallingPack,
    testing::Values(
        InstallingPackCase{"membersFromDotSlash",
                           {fixtures::TarFolder("./"), fixtures::TarFolder("./mx5300alfa/"),
                            fixtures::TarFile("./" + DesignsFolder + "rose.jpg", "rose"),
                            fixtures::TarFile("./" + DesignsFolder + "shapes/star.png", "star")},
                           {{"rose.jpg", "rose"}, {"shapes/star.png", "star"}}},
        InstallingPackCase{"aNameAlikeInCaseInAnotherFolder",
                           {fixtures::TarFile(DesignsFolder + "Leaf.jpg", "big leaf"),
                            fixtures::TarFile(DesignsFolder + "shapes/leaf.jpg", "leaf shape")},
                           {{"Leaf.jpg", "big leaf"}, {"shapes/leaf.jpg", "leaf shape"}}}),
    testing_support::NamedByLabel());

// A pack maker may ship a compressed archive or a zip under a .tar name. GNU tar on Linux reads
// gzip, which the Windows build's tar.exe (built without zlib) does not; tar.exe reads zip, which GNU
// tar does not. A pack that installs on one host installs on the other: each is refused on both,
// whole or cut off, before anything is touched, with what it is.
struct NotPlainTarCase {
    const char* label;
    void (*write)(const fs::path& archive);
    std::string reason;
};

void GzippedPack(const fs::path& archive)
{
    fixtures::MakeArchive(
        archive,
        Join(fixtures::Pack("A"), {File("mx5300alfa/services/tamborels/designs/big.jpg", std::string(300000, 'B'))}));
    fixtures::Gzip(archive);
}

void GzippedPackCutOff(const fs::path& archive)
{
    GzippedPack(archive);
    fs::resize_file(archive, fs::file_size(archive) - 5000);
}

void ZippedPack(const fs::path& archive) { fixtures::StoredZip(archive, fixtures::Pack("Z")); }

class NotPlainTar : public InstallationRun, public testing::WithParamInterface<NotPlainTarCase> {};

TEST_P(NotPlainTar, IsRefusedOnEveryHostBeforeAnythingIsTouched)
{
    OldInstallation(Library, OldJpegFiles);
    GetParam().write(Setup().Folder() / "pack.tar");
    const testing_support::TreeSnapshot before = Snapshot(D().Root());

    EXPECT_EQ(Run(), Texts{Refused("pack.tar", GetParam().reason)});

    EXPECT_EQ(Snapshot(D().Root()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Packs, NotPlainTar,
    testing::Values(NotPlainTarCase{"gzip", GzippedPack,
                                    "It is not an uncompressed tar archive but a gzip-compressed file: make it with "
                                    "tar, uncompressed."},
                    NotPlainTarCase{"gzipCutOff", GzippedPackCutOff,
                                    "It is not an uncompressed tar archive but a gzip-compressed file: make it with "
                                    "tar, uncompressed."},
                    NotPlainTarCase{"zip", ZippedPack,
                                    "It is not a tar archive but a zip archive: make it with tar, uncompressed."}),
    testing_support::NamedByLabel());

// The files and folders the stage makes, held against the entries the volume still takes where it
// limits them (the seam stands for a volume whose file table is nearly full): one short refuses the
// pack before anything of the user's moves; just enough installs it.
TEST_F(InstallationRun, ThePacksFilesAndFoldersMustFitTheEntriesTheVolumeStillTakes)
{
    struct Reported {
        ~Reported() { win32::ReportFreeFileEntries(std::nullopt); }
    } reported;
    OldInstallation(Library, Join(OldJpegFiles, OldMasks));
    Setup().AddArchive("pack.tar", fixtures::Pack("A"));
    const testing_support::TreeSnapshot before = Snapshot(D().Root());
    const std::regex room("There is not enough room on drive D: for the pack's files: it needs (\\d+) more files and "
                          "folders there, and the drive takes only (\\d+) more, whatever space is free. Remove files "
                          "you no longer need from the drive, then start the setup again.\nNothing was changed.");
    std::smatch told;

    win32::ReportFreeFileEntries(0);
    const Texts none = Run();
    ASSERT_EQ(none.size(), 1u);
    ASSERT_TRUE(std::regex_match(none[0], told, room)) << none[0];
    const std::uint64_t needed = std::stoull(told[1]);
    // Every member of the pack and each folder on the way to it, the copy and its folder.
    EXPECT_GE(needed, 15u);
    EXPECT_EQ(told[2], "0");
    EXPECT_EQ(Report.Ending(), SetupExitCode::DiskFull);
    EXPECT_EQ(Snapshot(D().Root()), before);

    win32::ReportFreeFileEntries(needed - 1);
    const Texts oneShort = Run();
    ASSERT_EQ(oneShort.size(), 1u);
    ASSERT_TRUE(std::regex_match(oneShort[0], told, room)) << oneShort[0];
    EXPECT_EQ(told[1], std::to_string(needed));
    EXPECT_EQ(told[2], std::to_string(needed - 1));
    EXPECT_EQ(Report.Ending(), SetupExitCode::DiskFull);
    EXPECT_EQ(Snapshot(D().Root()), before);

    win32::ReportFreeFileEntries(needed);
    EXPECT_EQ(Run(), (Texts{LibraryBackupText, Finished}));
    EXPECT_EQ(PlacedContents(D().Host(Library)), fixtures::LibraryContent("A"));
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

// A target on a drive that is not there for this account (mapped in another logon session) keeps the
// first line that callers look for, then says which drive and what to do; a folder missing on a drive
// that is there says the first line alone.
TEST_F(InstallationRun, AMissingDriveIsNamedBelowTheMissingFolder)
{
    const testing_support::DriveSeam unmapped('K', std::nullopt);
    fs::create_directories(D().Host(Library));
    Setup().AddArchive("pack.tar", fixtures::Pack("A"));
    const testing_support::TreeSnapshot before = Snapshot(D().Root());
    const struct {
        std::string typed;
        std::vector<std::string> told;  // what the box says after its first line, in order
    } cases[] = {
        {"K:\\Mervadex\\Library\\Tamborels\\", {"Drive K: is not there for the account that runs this setup",
                                                  "logon session", "\\\\server\\share\\", "map the drive"}},
        {"k:\\Designs", {"Drive K: is not there"}},
        {"D:\\Nowhere\\", {}},
    };
    for (const auto& c : cases) {
        const Texts boxes = Run(c.typed);
        ASSERT_EQ(boxes.size(), 1U) << c.typed;
        const std::string first = "Installation directory does not exist!";
        EXPECT_TRUE(boxes[0].starts_with(first + (c.told.empty() ? "" : "\n"))) << boxes[0];
        if (c.told.empty()) {
            EXPECT_EQ(boxes[0], first);
        }
        std::size_t from = 0;
        for (const std::string& part : c.told) {
            from = boxes[0].find(part, from);
            EXPECT_NE(from, std::string::npos) << part << " in " << boxes[0];
        }
    }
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

// Whether a file of the host can be named `name`: Windows forbids a double quote in a name.
bool HostNamesCanBe(const std::string& name)
{
    const TempDrive scratch('T');
    const bool made = std::ofstream(scratch.Host(name)).is_open();
    return made && fs::exists(scratch.Host(name));
}

TEST_P(ArchiveName, IsOneArgumentWhateverItHolds)
{
    const ArchiveNameCase& c = GetParam();
    if (!HostNamesCanBe(c.name)) GTEST_SKIP() << "no file of this host can be named " << c.name;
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
    testing_support::NamedByLabel());

TEST_F(InstallationRun, AFileWhereTheBackupFolderBelongsStopsTheRunWithNothingChanged)
{
    OldInstallation(Library, Join(OldJpegFiles, OldMasks));
    // A file holds the backup folder's name: no folder can be made there, nothing moved into it.
    fixtures::Write(D().Host("Mervadex/Library"), {File("Tamborels_OLD", "a file in the way")});
    Setup().AddArchive("pack.tar", fixtures::Pack("A"));
    const testing_support::TreeSnapshot before = Snapshot(D().Root());

    const Texts boxes = Run();

    // Found as the commit is planned, before anything moves.
    EXPECT_EQ(boxes, Texts{"The setup cannot install into D:\\Mervadex\\Library\\Tamborels\\: "
                           "D:\\Mervadex\\Library\\Tamborels_OLD\\ is a file where the backup folder belongs. Nothing "
                           "was changed."});
    EXPECT_EQ(Report.Ending(), SetupExitCode::BackupIncomplete);
    EXPECT_EQ(Snapshot(D().Root()), before);
}

// A JPEG file that another program holds for good: found as the files are tried, before anything
// moves. The box names it, the program that holds it where the system can tell, and what to do.
TEST_F(InstallationRun, AJpegFileHeldForGoodIsNamedWithItsHolderBeforeAnythingMoves)
{
    OldInstallation(Library, {File("rose.jpg", "old rose"), File("Masks/square.png", "old square mask")});
    // Not remembered as old content: nobody can read it while it is held; it is read once let go.
    fixtures::Write(D().Host(Library), {File("cover.jpg", "old cover")});
    Setup().AddArchive("pack.tar", fixtures::Pack("A"));
    testing_support::FileHolder holder(D().Host(Library + "/cover.jpg"), {.sharesNothing = true, .letsGoAfter = std::nullopt});
    // Linux renames a file that another program holds: the seam refuses it as Windows would.
    if (!testing_support::HoldersKeepFilesInPlace()) {
        win32::FailNextCalls(win32::FileService::MoveCheck, 1000, win32::ErrorSharingViolation);
    }
    const DriveState before = StateOf(D().Root());

    const Texts boxes = Run();
    win32::FailNextCalls(win32::FileService::MoveCheck, 0, win32::ErrorSuccess);

    ASSERT_EQ(boxes.size(), 1u);
    const std::string held = "Old Tamborels could not be moved to D:\\Mervadex\\Library\\Tamborels_OLD\\\n"
                             "D:\\Mervadex\\Library\\Tamborels\\cover.jpg is in use by another program";
    const std::string whatToDo = ". Close that program, then start the setup again.\nNothing was changed.";
    const std::string named = held + " (" + testing_support::HolderProgramName() + ")" + whatToDo;
    // Wine's Restart Manager names no holder.
    const bool unnamedUnderWine = testing_support::UnderWine() && boxes[0] == held + whatToDo;
    if (!unnamedUnderWine) {
        EXPECT_EQ(boxes[0], named);
    }
    EXPECT_EQ(Report.Ending(), SetupExitCode::BackupIncomplete);
    EXPECT_EQ(StateOf(D().Root()), before);
    holder.Release();
    EXPECT_EQ(ReadFile(D().Host(Library + "/cover.jpg")), "old cover");
}

// The receipt of a pack installed before, which the commit takes away first, held for good by another
// program: found before anything moves, and named as what it is, not as old content for the backup.
TEST_F(InstallationRun, AnEarlierReceiptHeldForGoodIsNamedAsTheReceiptBeforeAnythingMoves)
{
    OldInstallation(Library, {File("rose.jpg", "old rose")});
    const std::string receipt = "tamborels-pack-0123456789abcdef.receipt";
    fixtures::Write(D().Host(Library), {File(receipt, "an earlier pack")});
    Setup().AddArchive("pack.tar", fixtures::Pack("A"));
    testing_support::FileHolder holder(D().Host(Library + "/" + receipt), {.sharesNothing = true, .letsGoAfter = std::nullopt});
    // Linux renames a file that another program holds: the seam refuses it as Windows would.
    if (!testing_support::HoldersKeepFilesInPlace()) {
        win32::FailNextCalls(win32::FileService::MoveCheck, 1000, win32::ErrorSharingViolation);
    }
    const DriveState before = StateOf(D().Root());

    const Texts boxes = Run();
    win32::FailNextCalls(win32::FileService::MoveCheck, 0, win32::ErrorSuccess);

    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].starts_with("The receipt of a pack installed before could not be removed from "
                                     "D:\\Mervadex\\Library\\Tamborels\\\nD:\\Mervadex\\Library\\Tamborels\\" +
                                     receipt + " is in use by another program"))
        << boxes[0];
    EXPECT_TRUE(boxes[0].ends_with(". Close that program, then start the setup again.\nNothing was changed.")) << boxes[0];
    EXPECT_EQ(Report.Ending(), SetupExitCode::BackupIncomplete);
    EXPECT_EQ(StateOf(D().Root()), before);
}

// An older backup that another program holds for good, which must step aside for the new one: it is
// one of the user's entries the commit moves, tried with them before the commit begins, and named.
TEST_F(InstallationRun, AnOlderBackupHeldForGoodIsFoundBeforeTheCommitBegins)
{
    if (!testing_support::HoldersKeepFilesInPlace()) GTEST_SKIP() << "Linux moves a file that another program holds";
    OldInstallation(Library, {File("cover.jpg", "old cover")});
    // Not remembered as old content: nobody can read it while it is held; it is read once let go.
    fixtures::Write(D().Host(LibraryBackup), {File("cover.jpg", "older cover")});
    Setup().AddArchive("pack.tar", fixtures::Pack("A"));
    testing_support::FileHolder holder(D().Host(LibraryBackup + "/cover.jpg"),
                                       {.sharesNothing = true, .letsGoAfter = std::nullopt});
    bool committing = false;
    WhileServed([&] { committing = committing || fs::exists(D().Host(Library + "/.tamborels-unpacking/journal")); });
    const DriveState before = StateOf(D().Root());

    const Texts boxes = Run();

    ASSERT_EQ(boxes.size(), 1u);
    const std::string held = "Old Tamborels could not be moved to D:\\Mervadex\\Library\\Tamborels_OLD\\\n"
                             "D:\\Mervadex\\Library\\Tamborels_OLD\\cover.jpg is in use by another program";
    EXPECT_TRUE(boxes[0].starts_with(held)) << boxes[0];
    EXPECT_TRUE(boxes[0].ends_with(". Close that program, then start the setup again.\nNothing was changed.")) << boxes[0];
    EXPECT_FALSE(committing) << "the commit began while the older backup was held, and waited for it there";
    EXPECT_EQ(Report.Ending(), SetupExitCode::BackupIncomplete);
    EXPECT_EQ(StateOf(D().Root()), before);
    holder.Release();
    EXPECT_EQ(ReadFile(D().Host(LibraryBackup + "/cover.jpg")), "older cover");
}

TEST_F(InstallationRun, WithoutTheTarProgramNothingIsTouched)
{
    OldInstallation(Library, OldJpegFiles);
    fixtures::SetupFolder& setup = Setup("setup", false);
    setup.AddArchive("one.tar", fixtures::Pack("one"));
    setup.AddArchive("two.tar", fixtures::Pack("two"));
    const testing_support::TreeSnapshot before = Snapshot(D().Root());

    EXPECT_EQ(Run(), Texts{Refused(ArchivesInInstallOrder(setup.Folder())[0],
                                   "S:\\setup\\bin\\tar cannot be started: The system cannot find the file "
                                   "specified (error 2). It is missing: extract the whole setup folder again, with its "
                                   "bin folder.")});

    EXPECT_EQ(Snapshot(D().Root()), before);
}

// Where in the unpacked folder a hostile archive puts a link to a folder outside the drive: the
// pack is refused before anything is touched, and why.
struct HostileCase {
    const char* label;
    bool libraryLayout;
    std::vector<Entry> (*entries)(const std::string& outside);
    std::string why;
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
    TAMBORELS_NEEDS_LINKS();
    const HostileCase& c = GetParam();
    const TempDrive outside('E');
    fixtures::Write(outside.Root(), fixtures::Pack("outside"));
    const fs::path outsideRoot = outside.Host("mx5300alfa");
    fs::create_directories(D().Host(c.libraryLayout ? Library : Services));
    Setup().AddArchive("hostile.tar", c.entries(outsideRoot.string()));
    const testing_support::TreeSnapshot before = Snapshot(outside.Root());

    EXPECT_EQ(Run(), Texts{Refused("hostile.tar", c.why)});

    EXPECT_EQ(Snapshot(outside.Root()), before);
    const std::string target = c.libraryLayout ? Library : Services;
    EXPECT_EQ(DriveD(), (Files{{target, "<empty folder>"}})) << "nothing arrived, nothing was unpacked";
}

INSTANTIATE_TEST_SUITE_P(
    Links, HostileArchive,
    testing::Values(
        HostileCase{"topFolder", true, TopFolderIsALink,
                    "Its member mx5300alfa is a link where the folder mx5300alfa belongs."},
        HostileCase{"servicesFolderInTheServicesLayout", false, ServicesIsALink,
                    "Its member mx5300alfa/services is a link where the folder mx5300alfa\\services belongs."},
        HostileCase{"designsFolderInTheLibraryLayout", true, DesignsIsALink,
                    "Its member mx5300alfa/services/tamborels/designs is a link where the folder "
                    "mx5300alfa\\services\\tamborels\\designs belongs."}),
    testing_support::NamedByLabel());

// Archives are unpacked away from the target: a link that the user already has there under the
// name of the pack's top folder cannot send tar outside.
TEST_F(InstallationRun, ALinkInTheTargetNamedLikeThePacksTopFolderCannotRedirectTar)
{
    TAMBORELS_NEEDS_LINKS();
    const TempDrive outside('E');
    fixtures::Write(outside.Root(), {File("victim.txt", "outside")});
    fixtures::Write(D().Host(Library), {Link("mx5300alfa", outside.Root().string())});
    Setup().AddArchive("pack.tar", fixtures::Pack("A"));
    const testing_support::TreeSnapshot before = Snapshot(outside.Root());

    EXPECT_EQ(Run(), Texts{Finished});

    EXPECT_EQ(Snapshot(outside.Root()), before);
    EXPECT_EQ(DriveD(), Merge(Under(Library, fixtures::LibraryContent("A")),
                              {{Library + "/mx5300alfa", "-> " + outside.Root().string()}}));
}

// A symbolic link installs nowhere: tar.exe needs a privilege to make one, and a link beside the
// content, or in its place in the services layout, could lead the next archive outside. The pack is
// refused before anything is touched, whichever archive the run would come to first.
struct LinkedPackCase {
    const char* label;
    bool libraryLayout;
    void (*write)(const fs::path& archive, const std::string& outside);
    std::string link;  // the member the refusal names
    std::string folder = {};  // the folder of the layout that it stands in for, if any
};

void LinkBesideTheContent(const fs::path& archive, const std::string& outside)
{
    fixtures::WriteTar(archive, [&](const auto& add) {
        add(fixtures::TarFile("mx5300alfa/services/tamborels/designs/rose.jpg", "first rose"));
        add(fixtures::TarSymbolicLink("escape", outside));
    });
}

void DesignsLinkOutside(const fs::path& archive, const std::string& outside)
{
    fixtures::WriteTar(archive, [&](const auto& add) {
        add(fixtures::TarFile("mx5300alfa/services/tamborels/cover.jpg", "cover"));
        add(fixtures::TarSymbolicLink("mx5300alfa/services/tamborels/designs",
                                      outside + "/services/tamborels/designs"));
    });
}

// A folder on the way to the designs that is a link, out to another drive or up past the unpacking
// folder into the target, with a file to be written through it.
void DesignsLinkOutsideInTheLibraryLayout(const fs::path& archive, const std::string& outside)
{
    fixtures::WriteTar(archive, [&](const auto& add) {
        add(fixtures::TarSymbolicLink("mx5300alfa/services/tamborels/designs", outside + "/services/tamborels/designs"));
        add(fixtures::TarFile("mx5300alfa/services/tamborels/designs/rose.jpg", "overwritten"));
    });
}

void DesignsLinkUpIntoTheTarget(const fs::path& archive, const std::string&)
{
    fixtures::WriteTar(archive, [&](const auto& add) {
        add(fixtures::TarFolder("mx5300alfa/services/tamborels/"));
        add(fixtures::TarSymbolicLink("mx5300alfa/services/tamborels/designs", "../../../../.."));
        add(fixtures::TarFile("mx5300alfa/services/tamborels/designs/rose.jpg", "overwritten"));
    });
}

void ServicesLinkUp(const fs::path& archive, const std::string&)
{
    fixtures::WriteTar(archive, [&](const auto& add) {
        add(fixtures::TarSymbolicLink("mx5300alfa/services", "../.."));
        add(fixtures::TarFile("mx5300alfa/services/tamborels/designs/rose.jpg", "overwritten"));
    });
}

class LinkedPack : public InstallationRun, public testing::WithParamInterface<LinkedPackCase> {};

TEST_P(LinkedPack, IsRefusedBeforeAnythingIsTouched)
{
    const LinkedPackCase& c = GetParam();
    const TempDrive outside('E');
    fixtures::Write(outside.Root(), fixtures::Pack("outside"));
    const std::string target = c.libraryLayout ? Library : Services;
    fs::create_directories(D().Host(target));
    fixtures::SetupFolder& setup = Setup();
    setup.AddArchive("one.tar", {File("placeholder", "")});
    setup.AddArchive("two.tar", {File("placeholder", "")});
    const Texts order = ArchivesInInstallOrder(setup.Folder());
    ASSERT_EQ(order.size(), 2u);
    c.write(setup.Folder() / order[0], outside.Host("mx5300alfa").string());
    setup.AddArchive(order[1], Join(fixtures::Pack("next"), {File("escape/victim.txt", "overwritten")}));
    const testing_support::TreeSnapshot before = Snapshot(outside.Root());

    EXPECT_EQ(Run(),
              Texts{Refused(order[0], "Its member " + c.link +
                                          (c.folder.empty()
                                               ? " is a symbolic link, which a pack cannot hold: tar on Windows needs a "
                                                 "privilege to make one, and a link could lead the content outside its "
                                                 "folder."
                                               : " is a link where the folder " + c.folder + " belongs."))});

    EXPECT_EQ(Snapshot(outside.Root()), before);
    EXPECT_EQ(DriveD(), (Files{{target, "<empty folder>"}})) << "nothing arrived, nothing was unpacked";
}

INSTANTIATE_TEST_SUITE_P(Links, LinkedPack,
                         testing::Values(LinkedPackCase{"besideTheContent", true, LinkBesideTheContent, "escape"},
                                         LinkedPackCase{"designsInTheServicesLayout", false, DesignsLinkOutside,
                                                        "mx5300alfa/services/tamborels/designs"},
                                         LinkedPackCase{"designsInTheLibraryLayout", true,
                                                        DesignsLinkOutsideInTheLibraryLayout,
                                                        "mx5300alfa/services/tamborels/designs",
                                                        "mx5300alfa\\services\\tamborels\\designs"},
                                         LinkedPackCase{"designsUpIntoTheTarget", true, DesignsLinkUpIntoTheTarget,
                                                        "mx5300alfa/services/tamborels/designs",
                                                        "mx5300alfa\\services\\tamborels\\designs"},
                                         LinkedPackCase{"servicesUpIntoTheTarget", false, ServicesLinkUp,
                                                        "mx5300alfa/services", "mx5300alfa\\services"}),
                         testing_support::NamedByLabel());

// A target of 239 characters: its unpacking folder lies past MAX_PATH, where Windows starts
// no program. It installs where the volume has a short name for the unpacking folder; where it has
// none (no Linux volume has), the run says so before anything is touched.
TEST_F(InstallationRun, ATargetPastTheLimitOfAStartingFolderInstallsByItsShortNameOrIsRefused)
{
    std::string deep = "Deep";
    for (int i = 0; i < 4; ++i) deep += "/" + std::string(57, static_cast<char>('p' + i));
    OldInstallation(deep, OldJpegFiles);
    Setup().AddArchive("pack.tar", fixtures::Pack("A"));
    std::string typed = "D:\\" + deep;
    std::replace(typed.begin(), typed.end(), '/', '\\');
    ASSERT_EQ(typed.size(), 239u);
    const testing_support::TreeSnapshot before = Snapshot(D().Root());
    fs::create_directories(D().Host(deep + "/.tamborels-unpacking"));
    const bool shortName = win32::GetShortPathNameW(win32::AnsiToWide(typed + "\\.tamborels-unpacking"))->size() <
                           typed.size() + 21;
    fs::remove(D().Host(deep + "/.tamborels-unpacking"));

    const Texts boxes = Run(typed);

    if (shortName) {
        EXPECT_EQ(boxes, (Texts{"Old Tamborels have been copied to " + typed + "_OLD\\", Finished}));
        // Neither known folder exists: a typed folder keeps the services layout.
        EXPECT_EQ(PlacedContents(D().Host(deep)), fixtures::ServicesContent("A"));
    } else {
        EXPECT_EQ(boxes, Texts{"The target folder " + typed + "\\ lies too deep: the setup starts tar in " + typed +
                               "\\.tamborels-unpacking\\, and Windows starts no program in a folder whose path is "
                               "longer than 259 characters. Choose a target folder with a shorter path."});
        EXPECT_EQ(Snapshot(D().Root()), before);
    }
}

// Where the deepest unpacking folder ("1\", or "10\" from the tenth archive on) fills the starting
// folder's limit exactly, the pack installs; a character deeper, it is refused before anything is
// touched, unless the volume has a short name for the private folder (no Linux volume has).
struct TargetDepthCase {
    const char* label;
    std::size_t targetLength;  // "D:\..." as typed
    int archives;
    bool fits;
};

class TargetDepth : public InstallationRun, public testing::WithParamInterface<TargetDepthCase> {};

TEST_P(TargetDepth, TheDeepestUnpackingFolderMustFitWhereTarStarts)
{
    const TargetDepthCase& c = GetParam();
    std::string deep = "Deep";
    for (char letter = 'p'; c.targetLength - 3 - deep.size() > 58; ++letter) deep += "/" + std::string(50, letter);
    deep += "/" + std::string(c.targetLength - 3 - deep.size() - 1, 'z');
    std::string typed = "D:\\" + deep;
    std::replace(typed.begin(), typed.end(), '/', '\\');
    ASSERT_EQ(typed.size(), c.targetLength);
    // The folder tar starts in for the last archive: the target, "\.tamborels-unpacking\", its number.
    ASSERT_EQ(typed.size() + 22 + std::to_string(c.archives).size() + 1, c.fits ? 259u : 260u);
    OldInstallation(deep, OldJpegFiles);
    fixtures::SetupFolder& setup = Setup();
    for (int i = 1; i <= c.archives; ++i) setup.AddArchive("pack" + std::to_string(100 + i) + ".tar", fixtures::Pack("A"));
    fs::create_directories(D().Host(deep + "/.tamborels-unpacking"));
    const bool shortName = win32::GetShortPathNameW(win32::AnsiToWide(typed + "\\.tamborels-unpacking"))->size() <
                           typed.size() + 21;
    fs::remove(D().Host(deep + "/.tamborels-unpacking"));
    const testing_support::TreeSnapshot before = Snapshot(D().Root());

    const Texts boxes = Run(typed);

    if (c.fits || shortName) {
        EXPECT_EQ(boxes, (Texts{"Old Tamborels have been copied to " + typed + "_OLD\\", Finished}));
    } else {
        EXPECT_EQ(boxes, Texts{"The target folder " + typed + "\\ lies too deep: the setup starts tar in " + typed +
                               "\\.tamborels-unpacking\\, and Windows starts no program in a folder whose path is "
                               "longer than 259 characters. Choose a target folder with a shorter path."});
        EXPECT_EQ(Snapshot(D().Root()), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, TargetDepth,
                         testing::Values(TargetDepthCase{"oneArchiveFillingTheLimit", 235, 1, true},
                                         TargetDepthCase{"oneArchiveACharacterDeeper", 236, 1, false},
                                         TargetDepthCase{"tenArchivesFillingTheLimit", 234, 10, true},
                                         TargetDepthCase{"tenArchivesACharacterDeeper", 235, 10, false}),
                         testing_support::NamedByLabel());

// Member names that Windows cannot hold (nor any host two files of one name in one folder), read
// before anything is touched: such a pack is refused whole, by the same rule on every host, so that
// a pack that installs here installs on Windows too.
struct MemberNamesCase {
    const char* label;
    std::vector<std::string> designs;  // names below the designs folder, beside rose.jpg
    bool installs;
};

class MemberNames : public InstallationRun, public testing::WithParamInterface<MemberNamesCase> {};

TEST_P(MemberNames, ThatWindowsCannotHoldRefuseThePackBeforeAnythingIsTouched)
{
    const MemberNamesCase& c = GetParam();
    fs::create_directories(D().Host(Library));
    fixtures::SetupFolder& setup = Setup();
    const std::string designs = "mx5300alfa/services/tamborels/designs/";
    fixtures::WriteTar(setup.Folder() / "pack.tar", [&](const auto& add) {
        add(fixtures::TarFile(designs + "rose.jpg", "rose"));
        for (const std::string& name : c.designs) add(fixtures::TarFile(designs + name, name));
    });

    const Texts boxes = Run();

    if (c.installs) {
        EXPECT_EQ(boxes, Texts{Finished});
        EXPECT_EQ(ReadFile(D().Host(Library + "/rose.jpg")), "rose");
    } else {
        EXPECT_TRUE(IsRefusal(boxes, "pack.tar", "Its member " + designs));
        EXPECT_EQ(DriveD(), (Files{{Library, "<empty folder>"}})) << "nothing unpacked, nothing left behind";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Names, MemberNames,
    testing::Values(MemberNamesCase{"plain", {"tulip.jpg", "shapes/leaf.jpg"}, true},
                    MemberNamesCase{"nearlyADevice", {"auxiliary.jpg", "con-tour.png"}, true},
                    MemberNamesCase{"outsideCodePage1252", {"\xce\xa9\xce\xbc\xce\xad\xce\xb3\xce\xb1.jpg"}, true},
                    MemberNamesCase{"sameNameTwice", {"tulip.jpg", "tulip.jpg"}, false},
                    MemberNamesCase{"deviceAux", {"aux.jpg"}, false},
                    MemberNamesCase{"deviceConInAFolder", {"CON/leaf.png"}, false},
                    MemberNamesCase{"deviceCom1", {"com1.jpg"}, false},
                    MemberNamesCase{"deviceComSuperscriptTwo", {"COM\xc2\xb2.jpg"}, false},
                    MemberNamesCase{"deviceLptSuperscriptThree", {"lpt\xc2\xb3"}, false},
                    MemberNamesCase{"consoleInput", {"CONIN$"}, false},
                    MemberNamesCase{"consoleOutputWithAnExtension", {"conout$.txt"}, false},
                    MemberNamesCase{"trailingDot", {"name."}, false},
                    MemberNamesCase{"trailingBlank", {"name "}, false}, MemberNamesCase{"colon", {"a:b.jpg"}, false},
                    MemberNamesCase{"questionMark", {"what?.jpg"}, false},
                    MemberNamesCase{"controlCharacter", {"new\nline.jpg"}, false},
                    MemberNamesCase{"differOnlyInCase", {"Tulip.jpg", "tulip.jpg"}, false},
                    MemberNamesCase{"foldersDifferOnlyInCase", {"Shapes/a.jpg", "shapes/b.jpg"}, false},
                    MemberNamesCase{"tooLongAName", {std::string(256, 'n') + ".jpg"}, false}),
    testing_support::NamedByLabel());

}  // namespace
