// A target reached through a link on another disk: it installs like any folder, and the link and everything beside it stay.
#include "InstallationRunFixture.h"

#include "Links.h"
#include "ParamLabel.h"

#include <gtest/gtest.h>

namespace {

using namespace installer_testing;
using testing_support::PrintTo;

// Where the link stands on drive D: and where in the other disk's folder it leads.
struct LinkedTargetCase {
    const char* label;
    std::string link;    // on D:, relative
    std::string inside;  // where the target lies below what the link leads to
};

class LinkedTarget : public InstallationRun, public testing::WithParamInterface<LinkedTargetCase> {
protected:
    // A library moved to a bigger disk, a link left in its place: the other disk on the memory
    // file system, drive D: on the disk of the temporary folder.
    TempDrive bigger_{'E', "/dev/shm"};
};

TEST_P(LinkedTarget, InstallsLikeAnyFolderAndKeepsTheLink)
{
    TAMBORELS_NEEDS_LINKS();
    const LinkedTargetCase& c = GetParam();
    fixtures::Write(bigger_.Root(), {File("elsewhere/kept.txt", "not ours"), Folder("moved/" + c.inside)});
    fs::create_directories(D().Host(c.link).parent_path());
    testing_support::MakeFolderLink(bigger_.Host("moved"), D().Host(c.link));
    OldInstallation(Library, Join(OldJpegFiles, OldMasks));
    // Two archives: the second is unpacked where the first one's unpacking folder was cleaned up.
    fixtures::SetupFolder& setup = Setup();
    setup.AddArchive("A.tar", fixtures::Pack("A"));
    setup.AddArchive("B.tar", fixtures::Pack("B"));
    const Texts order = ArchivesInInstallOrder(setup.Folder());
    ASSERT_EQ(order.size(), 2u);

    EXPECT_EQ(Run(), (Texts{LibraryBackupText, Finished}));

    EXPECT_TRUE(fs::is_symlink(D().Host(c.link))) << "the link is still there";
    EXPECT_EQ(fs::read_symlink(D().Host(c.link)), bigger_.Host("moved"));
    // Read where the target really lies: the listing of a link is the link itself.
    EXPECT_EQ(PlacedContents(fs::canonical(D().Host(Library))),
              Merge(fixtures::LibraryContent(order[0].substr(0, 1)), fixtures::LibraryContent(order[1].substr(0, 1))));
    EXPECT_EQ(PlacedContents(fs::canonical(D().Host(LibraryBackup))), AsFiles(Join(OldJpegFiles, OldMasks)));
    EXPECT_EQ(ReadFile(bigger_.Host("elsewhere/kept.txt")), "not ours");
}

// A backup folder that is a link into the target, or to the target itself: the old content would go
// into what the pack replaces, or into itself. Refused before anything moves.
struct LinkedBackupCase {
    const char* label;
    std::string leadsTo;  // on D:, relative
};

class LinkedBackup : public InstallationRun, public testing::WithParamInterface<LinkedBackupCase> {};

TEST_P(LinkedBackup, IntoTheTargetIsRefusedBeforeAnythingMoves)
{
    TAMBORELS_NEEDS_LINKS();
    OldInstallation(Library, Join(OldJpegFiles, {File("shapes/mine.txt", "the user's own")}));
    testing_support::MakeFolderLink(D().Host(GetParam().leadsTo), D().Host(LibraryBackup));
    Setup().AddArchive("pack.tar", fixtures::Pack("A"));
    const Files before = DriveD();

    const Texts boxes = Run();

    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("D:\\Mervadex\\Library\\Tamborels_OLD\\ lies in the target, where the backup cannot go"),
              std::string::npos)
        << boxes[0];
    EXPECT_EQ(DriveD(), before);
}

INSTANTIATE_TEST_SUITE_P(Links, LinkedBackup,
                         testing::Values(LinkedBackupCase{"aFolderOfTheTarget", Library + "/shapes"},
                                         LinkedBackupCase{"theTargetItself", Library}),
                         testing_support::NamedByLabel());

INSTANTIATE_TEST_SUITE_P(
    Links, LinkedTarget,
    testing::Values(LinkedTargetCase{"theTargetItself", Library, "."},
                    LinkedTargetCase{"aFolderAboveTheTarget", "Mervadex", "Library/Tamborels"}),
    testing_support::NamedByLabel());

}  // namespace
