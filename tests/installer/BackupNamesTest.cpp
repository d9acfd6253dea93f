// Names that meet in the backup folder: numbered names of the user's, of the pack's and of older backups, files that meet folders, links; nothing there is ever replaced.
#include "InstallationRunFixture.h"

#include "Links.h"
#include "ParamLabel.h"
#include "Wine.h"

#include "win32/FileAttributes.h"

#include <gtest/gtest.h>

namespace {

using namespace installer_testing;
using testing_support::PrintTo;

// Drive D: on a memory file system, whose folders list their names in the order they were made
// (the newest first), so that making a pair in both orders lists it in both orders. Windows hosts
// map the drive for the whole run and list by name.
const fs::path ListsInCreationOrder = "/dev/shm";

// What the target and its earlier backup hold, each made in the order given.
struct MeetingNamesCase {
    const char* label;
    std::vector<Entry> target;
    std::vector<Entry> earlierBackup;
};

class MeetingNames : public InstallationRun, public testing::WithParamInterface<MeetingNamesCase> {
protected:
    MeetingNames() : InstallationRun(ListsInCreationOrder) {}
};

// Whatever order the folders list in, every version of every file stays: the run's own backup
// under the plain names, and whatever was in its way beside them.
TEST_P(MeetingNames, NothingInTheBackupIsReplaced)
{
    const MeetingNamesCase& c = GetParam();
    OldInstallation(Services, c.target);
    EarlierBackup(Services, c.earlierBackup);
    Setup().AddArchive("pack.tar", fixtures::Pack("A"));

    EXPECT_EQ(Run(), (Texts{ServicesBackupText, Finished}));

    // The fixture checks that every file is kept; the plain names hold what this run backed up.
    const Files backup = PlacedContents(D().Host(ServicesBackup));
    for (const Entry& entry : c.target) EXPECT_EQ(backup.at(entry.path), entry.content) << entry.path;
}

std::vector<Entry> Reversed(std::vector<Entry> entries)
{
    std::reverse(entries.begin(), entries.end());
    return entries;
}

const std::vector<Entry> JpegPair{File("rose_001.jpg", "the user's second rose"), File("rose.jpg", "the user's rose")};
const std::vector<Entry> MasksPair{File("Masks/leaf_001.png", "the user's second leaf"),
                                   File("Masks/leaf.png", "the user's leaf")};

INSTANTIATE_TEST_SUITE_P(
    BothOrders, MeetingNames,
    testing::Values(
        MeetingNamesCase{"jpegNumberedNameMadeFirst", JpegPair, {File("rose.jpg", "an older rose")}},
        MeetingNamesCase{"jpegPlainNameMadeFirst", Reversed(JpegPair), {File("rose.jpg", "an older rose")}},
        MeetingNamesCase{"masksNumberedNameMadeFirst", MasksPair, {File("Masks/leaf.png", "an older leaf")}},
        MeetingNamesCase{"masksPlainNameMadeFirst", Reversed(MasksPair), {File("Masks/leaf.png", "an older leaf")}},
        // An older folder where this run brings a file, beside a free numbered name.
        MeetingNamesCase{"masksFileMeetsAFolderNumberedNameMadeFirst",
                         MasksPair,
                         {File("Masks/leaf.png/veins.txt", "an older folder named like a mask")}},
        MeetingNamesCase{"masksFileMeetsAFolderPlainNameMadeFirst",
                         Reversed(MasksPair),
                         {File("Masks/leaf.png/veins.txt", "an older folder named like a mask")}},
        // The numbered names of the earlier backup meet the user's own.
        MeetingNamesCase{"numberedNamesOnBothSides",
                         {File("rose.jpg", "the user's rose"), File("rose_001.jpg", "the user's second rose"),
                          File("rose_002.jpg", "the user's third rose")},
                         {File("rose_001.jpg", "an older second rose"), File("rose.jpg", "an older rose"),
                          File("rose_002.jpg", "an older third rose")}}),
    testing_support::NamedByLabel());

// A pack that carries a design and its numbered name, installed twice over the user's own pair: the
// older versions of both names meet the newer ones in the backup, in both listing orders.
class PackWithNumberedNames : public InstallationRun, public testing::WithParamInterface<bool> {
protected:
    PackWithNumberedNames() : InstallationRun(ListsInCreationOrder) {}
};

TEST_P(PackWithNumberedNames, InstalledTwiceKeepsEveryVersionOfEveryFile)
{
    const std::vector<Entry> user{File("g.jpg", "the user's g"), File("g_001.jpg", "the user's g_001")};
    OldInstallation(Library, GetParam() ? Reversed(user) : user);
    fixtures::SetupFolder& setup = Setup();
    for (const std::string tag : {"A", "B"}) {
        SCOPED_TRACE("pack " + tag);
        const std::string designs = "mx5300alfa/services/tamborels/designs/";
        std::vector<Entry> pair{File(designs + "g_001.jpg", tag + " g_001"), File(designs + "g.jpg", tag + " g")};
        fs::remove(setup.Folder() / "pack.tar");
        setup.AddArchive("pack.tar", GetParam() ? Reversed(pair) : pair);
        if (tag != std::string("A")) RememberTargetAsOld(Library);
        EXPECT_EQ(Run(), (Texts{LibraryBackupText, Finished}));
    }

    Files everyVersion;
    for (const auto& [name, content] : PlacedContents(D().Host(LibraryBackup))) everyVersion[content] = name;
    for (const auto& [name, content] : PlacedContents(D().Host(Library))) everyVersion[content] = name;
    EXPECT_EQ(everyVersion.size(), 6u) << "the user's pair, pack A's and pack B's, each once";
    EXPECT_EQ(PlacedContents(D().Host(Library)), (Files{{"g.jpg", "B g"}, {"g_001.jpg", "B g_001"}}));
}

INSTANTIATE_TEST_SUITE_P(BothOrders, PackWithNumberedNames, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& item) {
                             return std::string(item.param ? "numberedNameMadeFirst" : "plainNameMadeFirst");
                         });

// Whether `boxes` is the one box of a backup that left "Masks" in the target because the older
// backup's mask `name` cannot step aside (no numbered name fits beside it): the second line names
// that mask, in the system's words.
testing::AssertionResult IsOlderMaskInTheWay(const Texts& boxes, const std::string& name)
{
    const std::string start = "Old Tamborels could not be moved to D:\\Photo\\Apps\\Zumix\\services\\tamborels_OLD\\\n"
                              "D:\\Photo\\Apps\\Zumix\\services\\tamborels_OLD\\Masks\\" + name + ": ";
    if (boxes.size() == 1 && boxes[0].starts_with(start)) return testing::AssertionSuccess();
    return testing::AssertionFailure() << testing::PrintToString(boxes);
}

// A "Masks" file that cannot make room in the backup keeps "Masks" in the target: the pack would
// overwrite the user's mask there, so nothing is installed.
TEST_F(InstallationRun, AMasksFileHeldBackKeepsMasksInTheTargetAndStopsTheInstallation)
{
    // No numbered name of this one fits beside it: 255 bytes are as long as a name can be.
    const std::string longName = std::string(251, 'n') + ".png";
    OldInstallation(Services, {File("cover.jpg", "the user's cover"), File("Masks/" + longName, "the user's mask"),
                               File("Masks/round.jpg", "the user's round mask")});
    EarlierBackup(Services, {File("Masks/" + longName, "an older mask")});
    Setup().AddArchive("pack.tar", Join(fixtures::Pack("A"), {File("mx5300alfa/services/tamborels/Masks/" + longName,
                                                                   "the pack's mask")}));

    EXPECT_TRUE(IsOlderMaskInTheWay(Run(), longName));

    EXPECT_EQ(ReadFile(D().Host(Services + "/Masks/" + longName)), "the user's mask");
    EXPECT_EQ(ReadFile(D().Host(ServicesBackup + "/Masks/" + longName)), "an older mask");
    EXPECT_FALSE(fs::exists(D().Host(Services + "/designs"))) << "nothing of the pack arrived";
}

// A read-only "Masks" that cannot move whole stays as it was, its bit included: only a folder that
// was emptied loses the bit, on its way out.
TEST_F(InstallationRun, AReadOnlyMasksFolderThatStaysKeepsItsBit)
{
    TAMBORELS_NOT_UNDER_WINE("keeps no read-only bit on a folder");
    const std::string longName = std::string(251, 'n') + ".png";
    const WideString masks = u"D:\\Photo\\Apps\\Zumix\\services\\tamborels\\Masks";
    OldInstallation(Services,
                    {File("Masks/" + longName, "the user's mask"), File("Masks/round.png", "the user's round mask")});
    EarlierBackup(Services, {File("Masks/" + longName, "an older mask")});
    ASSERT_TRUE(win32::SetFileAttributesW(masks, win32::faReadOnly));
    Setup().AddArchive("pack.tar", fixtures::Pack("A"));

    EXPECT_TRUE(IsOlderMaskInTheWay(Run(), longName));

    EXPECT_EQ(ReadFile(D().Host(Services + "/Masks/" + longName)), "the user's mask");
    EXPECT_NE(win32::GetFileAttributesW(masks) & win32::faReadOnly, 0u);
}

// The earlier backup's "Masks" is a link to a folder elsewhere: the link steps aside as a link, and
// nothing where it leads is renamed or written.
TEST_F(InstallationRun, ALinkedMasksFolderInTheBackupIsNeverWalkedInto)
{
    TAMBORELS_NEEDS_LINKS();
    const TempDrive outside('E');
    fixtures::Write(outside.Root(), {File("square.png", "somebody else's square"), File("fine/star.png", "theirs")});
    const testing_support::TreeSnapshot before = Snapshot(outside.Root());
    OldInstallation(Library, Join(OldJpegFiles, OldMasks));
    EarlierBackup(Library, {Link("Masks", outside.Root().string())});
    Setup().AddArchive("pack.tar", fixtures::Pack("A"));

    EXPECT_EQ(Run(), (Texts{LibraryBackupText, Finished}));

    EXPECT_EQ(Snapshot(outside.Root()), before);
    EXPECT_EQ(PlacedContents(D().Host(LibraryBackup)),
              Merge(AsFiles(Join(OldJpegFiles, OldMasks)), {{"Masks_001", "-> " + outside.Root().string()}}));
}

}  // namespace
