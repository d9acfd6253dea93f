// The setup's private folder: hidden, never the destination of a pack's content, and found blocked before anything is moved.
#include "InstallationRunFixture.h"

#include "PrivateArea.h"

#include "HostNames.h"
#include "HostileTar.h"
#include "Links.h"
#include "ParamLabel.h"

#include "win32/FileAttributes.h"
#include "win32/FileOperations.h"

#include <gtest/gtest.h>

namespace {

using namespace installer_testing;
using testing_support::PrintTo;

// The folder is hidden by its attribute, not only by the dot that hides it on Linux: renamed
// without the dot, it is hidden still. On Windows no dot hides anything.
TEST(PrivateArea, IsHiddenByItsAttribute)
{
    const TempDrive drive('T');
    std::optional<PrivateArea> folder(std::in_place, BothForms("T:\\"));
    ASSERT_TRUE(folder->Made());
    ASSERT_TRUE(win32::MoveFileW(u"T:\\.tamborels-unpacking", u"T:\\visible"));

    EXPECT_NE(win32::GetFileAttributesW(u"T:\\visible") & win32::faHidden, 0u);

    ASSERT_TRUE(win32::MoveFileW(u"T:\\visible", u"T:\\.tamborels-unpacking"));
    folder.reset();
    EXPECT_FALSE(fs::exists(drive.Host(".tamborels-unpacking")));
}

// What an earlier run's tar left, named as Windows reads devices: removed all the same, so that
// no name a pack can carry blocks the target for later runs.
TEST(PrivateArea, ALeftoverHoldingDeviceNamesIsRemoved)
{
    const TempDrive drive('T');
    const fs::path leftover = drive.Host(".tamborels-unpacking");
    fs::create_directories(leftover / "designs");
    for (const char* name : {"CONOUT$", "NUL.txt", "COM1"}) {
        testing_support::WriteFileNamedAsADevice(leftover, name, "left by tar");
    }
    testing_support::WriteFileNamedAsADevice(leftover / "designs", "aux.jpg", "left by tar");

    EXPECT_TRUE(RemovePrivateArea(u"T:\\.tamborels-unpacking\\"));

    EXPECT_FALSE(fs::exists(fs::symlink_status(leftover)));
}

// Packs whose content holds the unpacking folder's name: placed, it would merge into the run's
// own folder and go with it, so the pack is refused before anything is touched.
struct PackHoldingTheNameCase {
    const char* label;
    std::string target;
    std::string content;  // the folder of the archive whose entries reach the target
    std::string name;
    bool file = false;  // the name is a file's, not a folder's
};

class PackHoldingTheName : public InstallationRun, public testing::WithParamInterface<PackHoldingTheNameCase> {};

TEST_P(PackHoldingTheName, IsRefusedBeforeAnythingIsTouched)
{
    const PackHoldingTheNameCase& c = GetParam();
    OldInstallation(c.target, OldJpegFiles);
    // Written header by header: no case-insensitive host holds the name beside the run's own folder.
    fixtures::WriteTar(Setup().Folder() / "pack.tar", [&](const auto& add) {
        add(fixtures::TarFile(c.content + "rose.jpg", "the pack's rose"));
        if (c.file) {
            add(fixtures::TarFile(c.content + c.name, "would take the unpacking folder's place"));
        } else {
            add(fixtures::TarFolder(c.content + c.name + "/"));
            add(fixtures::TarFile(c.content + c.name + "/evil.jpg", "would go with the unpacking folder"));
        }
    });
    const testing_support::TreeSnapshot before = Snapshot(D().Root());

    EXPECT_EQ(Run(), Texts{Refused("pack.tar", "Its member " + c.content + c.name + (c.file ? "" : "/") +
                                                   " would land in the target as .tamborels-unpacking, the name of "
                                                   "the setup's own unpacking folder.")});

    EXPECT_EQ(Snapshot(D().Root()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Packs, PackHoldingTheName,
    testing::Values(PackHoldingTheNameCase{"designs", Library, "mx5300alfa/services/tamborels/designs/",
                                           ".tamborels-unpacking"},
                    PackHoldingTheNameCase{"designsInOtherCase", Library, "mx5300alfa/services/tamborels/designs/",
                                           ".Tamborels-Unpacking"},
                    PackHoldingTheNameCase{"designsInCapitals", Library, "mx5300alfa/services/tamborels/designs/",
                                           ".TAMBORELS-UNPACKING"},
                    PackHoldingTheNameCase{"aFileInCapitals", Library, "mx5300alfa/services/tamborels/designs/",
                                           ".TAMBORELS-UNPACKING", true},
                    PackHoldingTheNameCase{"servicesContent", Services, "mx5300alfa/services/tamborels/",
                                           ".tamborels-unpacking"},
                    PackHoldingTheNameCase{"servicesContentInOtherCase", Services, "mx5300alfa/services/tamborels/",
                                           ".Tamborels-Unpacking"},
                    PackHoldingTheNameCase{"aFileInTheServicesContent", Services, "mx5300alfa/services/tamborels/",
                                           ".tamborels-UNPACKING", true}),
    testing_support::NamedByLabel());

// Something that is not the setup's own folder holds its name in the target: found before the
// backup moves anything.
struct BlockedNameCase {
    const char* label;
    bool link;
};

class BlockedUnpackingFolder : public InstallationRun, public testing::WithParamInterface<BlockedNameCase> {};

TEST_P(BlockedUnpackingFolder, IsReportedBeforeAnythingIsTouched)
{
    if (GetParam().link) TAMBORELS_NEEDS_LINKS();
    OldInstallation(Library, Join(OldJpegFiles, OldMasks));
    if (GetParam().link) {
        fs::create_directories(D().Host("Elsewhere"));
        testing_support::MakeFolderLink(D().Host("Elsewhere"), D().Host(Library + "/.tamborels-unpacking"));
    } else {
        fixtures::Write(D().Host(Library), {File(".tamborels-unpacking", "the user's file of that name")});
    }
    Setup().AddArchive("pack.tar", fixtures::Pack("A"));
    const testing_support::TreeSnapshot before = Snapshot(D().Root());

    EXPECT_EQ(Run(), Texts{"The setup cannot make the folder D:\\Mervadex\\Library\\Tamborels\\.tamborels-unpacking, "
                           "in which it unpacks the archives: Cannot create a file when that file already exists "
                           "(error 183). Move or remove whatever has that name, then start the setup again."});

    EXPECT_EQ(Snapshot(D().Root()), before);
}

INSTANTIATE_TEST_SUITE_P(Holders, BlockedUnpackingFolder,
                         testing::Values(BlockedNameCase{"file", false}, BlockedNameCase{"link", true}),
                         testing_support::NamedByLabel());

}  // namespace
