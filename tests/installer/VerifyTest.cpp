// /VERIFY: whether the pack beside the program is in place, told in one line and an exit code, with nothing changed; a pack the installation refuses is never in place.
#include "UnattendedSetupFixture.h"

#include "HostileTar.h"
#include "TreeSnapshot.h"

#include "win32/CodePage.h"
#include "win32/FaultSeam.h"
#include "win32/FolderLock.h"
#include "win32/LastError.h"

namespace {

using namespace unattended_testing;
using installer_testing::ReceiptsOf;
using testing_support::Snapshot;

const Texts VerifyWords{"/VERIFY", LogSwitch};

class Verify : public UnattendedSetup {
protected:
    // Installs the archives beside the program into the library folder, as a deployment would.
    void Install()
    {
        fs::create_directories(D().Host(Library));
        ASSERT_EQ(Start({"/VERYSILENT"}).exitCode, 0);
        receipts_ = ReceiptsOf(fixtures::Contents(D().Root()));
        ASSERT_EQ(receipts_.size(), 1U);
    }

    // The pack's name as the receipt has it: "tamborels-pack-" and 16 digits.
    std::string PackName() const
    {
        const std::string receipt = fs::path(receipts_.begin()->first).filename().string();
        return receipt.substr(0, receipt.rfind('.'));
    }

    // Runs /VERIFY and checks that it changed nothing on either drive but its own log.
    Started Verified(const Texts& words = VerifyWords)
    {
        const testing_support::TreeSnapshot drive = Snapshot(D().Root());
        const testing_support::TreeSnapshot setup = Snapshot(SetupFolder());
        Started started = Start(words);
        EXPECT_EQ(Snapshot(D().Root()), drive) << "/VERIFY changed drive D:";
        EXPECT_EQ(Snapshot(SetupFolder()), setup) << "/VERIFY changed the setup folder";
        EXPECT_TRUE(started.boxes.empty());
        EXPECT_FALSE(started.mainWindowShown);
        return started;
    }

private:
    std::map<std::string, std::string> receipts_;
};

TEST_F(Verify, ThePackInPlaceIsInstalledAndTheFirstChangeToItIsNamed)
{
    AddPack("pack.tar", "A");
    Install();
    const Started inPlace = Verified();
    EXPECT_EQ(inPlace.exitCode, 0);
    EXPECT_EQ(inPlace.standardOutput, "installed: " + PackName() + " (1 archive, 4 entries) in " + LibraryText + "\n");
    ExpectLog(inPlace, VerifyWords, {"Verifying the pack in " + LibraryText + " (the designs only)",
                                     inPlace.standardOutput.substr(0, inPlace.standardOutput.size() - 1)},
              0, "installed");

    const fs::path library = D().Host(Library);
    const struct {
        const char* change;
        std::function<void()> make;
        std::string line;  // empty: still installed
    } cases[] = {
        {"a file of the pack deleted", [&] { fs::remove(library / "rose.jpg"); },
         "not installed: " + LibraryText + "rose.jpg is missing"},
        {"a byte of a file changed", [&] { testing_support::WriteFile(library / "rose.jpg", "A rosE"); },
         "not installed: " + LibraryText + "rose.jpg differs in content"},
        {"a file grown", [&] { testing_support::WriteFile(library / "rose.jpg", "A rose!"); },
         "not installed: " + LibraryText + "rose.jpg differs in size: 7 bytes where the pack has 6"},
        {"a folder of the pack removed", [&] { fs::remove_all(library / "shapes"); },
         "not installed: the folder " + LibraryText + "shapes is missing"},
        {"a file in a folder changed", [&] { testing_support::WriteFile(library / "shapes" / "leaf.jpg", "A lea"); },
         "not installed: " + LibraryText + "shapes\\leaf.jpg differs in size: 5 bytes where the pack has 6"},
        {"a file of the user's added", [&] { testing_support::WriteFile(library / "mine.jpg", "my own"); }, ""},
        {"the receipt removed", [&] { fs::remove(library / (PackName() + ".receipt")); }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        const fs::path kept = D().Host("kept");
        fs::copy(library, kept, fs::copy_options::recursive);
        c.make();
        const Started started = Verified({"/verify"});
        EXPECT_EQ(started.exitCode, c.line.empty() ? 0 : ExitCodeAsSeen(SetupExitCode::NotInstalled));
        EXPECT_TRUE(c.line.empty() ? started.standardOutput.starts_with("installed: ")
                                   : started.standardOutput == c.line + "\n")
            << started.standardOutput;
        fs::remove_all(library);
        fs::rename(kept, library);
    }
}

// A listing that stops short wherever /VERIFY lists a folder (the archives beside the program among
// them): what it could not see may be what is not in place, so it never answers installed where the
// second archive's file is gone.
TEST_F(Verify, WhereAListingStopsShortItNeverAnswersInstalledForAPackNotInPlace)
{
    const fixtures::SetupFolder setup(SetupFolder());
    setup.AddArchive("first.tar", fixtures::Pack("A"));
    setup.AddArchive("second.tar", {File(Designs + "extra.jpg", "the second archive's own")});
    Install();
    fs::remove(D().Host(Library + "/extra.jpg"));
    for (int stopped = 0;; ++stopped) {
        ASSERT_LT(stopped, 500);
        SCOPED_TRACE("the listing after " + std::to_string(stopped) + " entries stops");
        win32::FailCallsAfter(win32::FileService::List, stopped, 1, win32::ErrorIoDevice);
        const Started started = Verified();
        const bool met = win32::PlantedFailuresLeft(win32::FileService::List) == 0;
        win32::FailNextCalls(win32::FileService::List, 0, win32::ErrorSuccess);
        EXPECT_NE(started.exitCode, 0) << started.standardOutput << started.standardError;
        if (!met) {
            EXPECT_EQ(started.standardOutput, "not installed: " + LibraryText + "extra.jpg is missing\n");
            return;
        }
    }
}

// Each archive's files replace the earlier archives' where they share a name: the pack in place is
// the last one's version, and an earlier one's is a difference.
TEST_F(Verify, TheLaterArchivesVersionOfASharedFileIsTheOneInPlace)
{
    const fixtures::SetupFolder setup(SetupFolder());
    setup.AddArchive("a.tar", fixtures::Pack("A"));
    setup.AddArchive("b.tar", fixtures::Pack("B"));
    Install();
    const Started both = Verified();
    EXPECT_EQ(both.exitCode, 0) << both.standardOutput;
    EXPECT_TRUE(both.standardOutput.starts_with("installed: " + PackName() + " (2 archives, ")) << both.standardOutput;

    const fs::path rose = D().Host(Library) / "rose.jpg";
    const std::string earlier = testing_support::ReadFile(rose) == "A rose" ? "B" : "A";
    testing_support::WriteFile(rose, earlier + " rose");
    const Started changed = Verified();
    EXPECT_EQ(changed.exitCode, ExitCodeAsSeen(SetupExitCode::NotInstalled));
    EXPECT_EQ(changed.standardOutput, "not installed: " + LibraryText + "rose.jpg differs in content\n");
}

// Names differ only in capitals on Windows: a later archive's ROSE.JPG takes the place of an earlier
// one's rose.jpg, and it is the later one's bytes that are in place.
TEST_F(Verify, ALaterArchivesFileSpeltInOtherCapitalsIsTheOneInPlace)
{
    const fixtures::SetupFolder setup(SetupFolder());
    setup.AddArchive("a.tar", {File(Designs + "rose.jpg", "an earlier rose"), File(Designs + "tulip.jpg", "a tulip")});
    setup.AddArchive("b.tar", {File(Designs + "ROSE.JPG", "a later rose")});
    Install();
    const Started inPlace = Verified();
    EXPECT_EQ(inPlace.exitCode, 0) << inPlace.standardOutput;
    EXPECT_TRUE(inPlace.standardOutput.starts_with("installed: " + PackName() + " (2 archives, ")) << inPlace.standardOutput;
}

// The pack in place is the same pack when its archives lie in a setup folder made in another order
// (copied to another drive, unpacked again): the names' order is the pack's, not the file system's.
TEST_F(Verify, ThePackIsInPlaceWhateverOrderItsArchivesWereMadeIn)
{
    // By bytes "Roses", "Tulips", "_extra", "leaves", "moss"; by upper case "_extra" last.
    const std::vector<std::string> inInstallOrder{"leaves", "moss", "Roses", "Tulips", "_extra"};
    const fixtures::SetupFolder setup(SetupFolder());
    for (auto stem = inInstallOrder.rbegin(); stem != inInstallOrder.rend(); ++stem) {
        setup.AddArchive(*stem + ".tar", fixtures::Pack(*stem));
    }
    Install();
    EXPECT_EQ(testing_support::ReadFile(D().Host(Library) / "rose.jpg"), "_extra rose");
    const std::string installed = PackName();

    // The very same bytes again (tar writes the time of each file), made in the other order.
    const fs::path kept = SetupFolder() / "kept";
    fs::create_directories(kept);
    for (const std::string& stem : inInstallOrder) fs::rename(SetupFolder() / (stem + ".tar"), kept / (stem + ".tar"));
    for (const std::string& stem : inInstallOrder) fs::copy_file(kept / (stem + ".tar"), SetupFolder() / (stem + ".tar"));
    const Started again = Verified();
    EXPECT_EQ(again.exitCode, 0) << again.standardOutput;
    EXPECT_TRUE(again.standardOutput.starts_with("installed: " + installed + " (5 archives, ")) << again.standardOutput;
}

// A hard link holds the bytes of the member it names, whether the layout places that member or
// leaves it in the unpacking folder.
TEST_F(Verify, AHardLinkIsInPlaceWhenItHoldsTheBytesOfTheMemberItNames)
{
    const fixtures::SetupFolder setup(SetupFolder());
    fixtures::WriteTar(SetupFolder() / "linked.tar", [](const auto& add) {
        add(fixtures::TarFile(Designs + "rose.jpg", "a rose"));
        add(fixtures::TarHardLink(Designs + "rose copy.jpg", Designs + "rose.jpg"));
        add(fixtures::TarFile("mx5300alfa/services/tamborels/cover.jpg", "a cover"));
        add(fixtures::TarHardLink(Designs + "cover copy.jpg", "mx5300alfa/services/tamborels/cover.jpg"));
    });
    Install();
    EXPECT_EQ(Verified().exitCode, 0);
    for (const char* copy : {"rose copy.jpg", "cover copy.jpg"}) {
        SCOPED_TRACE(copy);
        const fs::path file = D().Host(Library) / copy;
        const std::string kept = testing_support::ReadFile(file);
        fs::remove(file);
        testing_support::WriteFile(file, std::string(kept.size(), 'x'));
        const Started changed = Verified();
        EXPECT_EQ(changed.exitCode, ExitCodeAsSeen(SetupExitCode::NotInstalled));
        EXPECT_EQ(changed.standardOutput, "not installed: " + LibraryText + copy + " differs in content\n");
        fs::remove(file);
        testing_support::WriteFile(file, kept);
    }
}

// A file too large to be handed to the comparing thread whole is compared as its data is read.
TEST_F(Verify, ALargeFileIsComparedByteForByte)
{
    const std::string large(5 * 1024 * 1024, 'L');
    const fixtures::SetupFolder setup(SetupFolder());
    fixtures::WriteTar(SetupFolder() / "large.tar", [&](const auto& add) {
        add(fixtures::TarFile(Designs + "small.jpg", "small"));
        add(fixtures::TarFile(Designs + "large.jpg", large));
    });
    Install();
    EXPECT_EQ(Verified().exitCode, 0);
    const fs::path file = D().Host(Library) / "large.jpg";
    const struct {
        const char* change;
        std::string content;
        std::string difference;
    } cases[] = {
        {"a byte in the middle", large.substr(0, large.size() / 2) + "x" + large.substr(large.size() / 2 + 1),
         "differs in content"},
        {"the last byte", large.substr(0, large.size() - 1) + "x", "differs in content"},
        {"a byte less", large.substr(1), "differs in size: 5242879 bytes where the pack has 5242880"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        testing_support::WriteFile(file, c.content);
        const Started changed = Verified();
        EXPECT_EQ(changed.exitCode, ExitCodeAsSeen(SetupExitCode::NotInstalled));
        EXPECT_EQ(changed.standardOutput, "not installed: " + LibraryText + "large.jpg " + c.difference + "\n");
    }
}

// A file that another program writes on just after /VERIFY read its size holds more than the pack
// has, however it is compared: whole, as a hard link, or block by block as a large file is.
TEST_F(Verify, AFileThatGrewAfterItsSizeWasReadDiffersInContent)
{
    const std::string large(5 * 1024 * 1024, 'L');
    const fixtures::SetupFolder setup(SetupFolder());
    fixtures::WriteTar(SetupFolder() / "grown.tar", [&](const auto& add) {
        add(fixtures::TarFile(Designs + "rose.jpg", "a rose"));
        add(fixtures::TarHardLink(Designs + "rose copy.jpg", Designs + "rose.jpg"));
        add(fixtures::TarFile(Designs + "tulip.jpg", "a tulip"));
        add(fixtures::TarFile(Designs + "large.jpg", large));
    });
    Install();
    ASSERT_EQ(Verified().exitCode, 0);
    for (const auto& [name, content] : {std::pair<std::string, std::string>{"tulip.jpg", "a tulip"},
                                        {"rose copy.jpg", "a rose"},
                                        {"large.jpg", large}}) {
        SCOPED_TRACE(name);
        const fs::path file = D().Host(Library) / name;
        fs::remove(file);
        testing_support::WriteFile(file, content + "!");
        ASSERT_TRUE(win32::ReportSizeAtNextOpen(win32::AnsiToWide(LibraryText + name), content.size()));
        const Started grown = Verified();
        EXPECT_EQ(grown.exitCode, ExitCodeAsSeen(SetupExitCode::NotInstalled));
        EXPECT_EQ(grown.standardOutput, "not installed: " + LibraryText + name + " differs in content\n");
        fs::remove(file);
        testing_support::WriteFile(file, content);
    }
}

// Files that the comparing thread takes whole, more of them than its queue holds at once (36 MiB
// against its bound of 32): the reading waits for the thread and goes on, to the last file's byte.
TEST_F(Verify, MoreBytesThanTheComparersQueueHoldsAreComparedToTheLast)
{
    constexpr std::size_t FileBytes = 4 * 1024 * 1024;
    constexpr int Files = 9;
    const std::string content(FileBytes, 'q');
    const fixtures::SetupFolder setup(SetupFolder());
    fixtures::WriteTar(SetupFolder() / "many.tar", [&](const auto& add) {
        for (int i = 0; i < Files; ++i) add(fixtures::TarFile(Designs + "design" + std::to_string(i) + ".jpg", content));
    });
    Install();
    const Started inPlace = Verified();
    EXPECT_EQ(inPlace.exitCode, 0) << inPlace.standardOutput;

    const std::string last = "design" + std::to_string(Files - 1) + ".jpg";
    testing_support::WriteFile(D().Host(Library) / last, content.substr(0, FileBytes - 1) + "x");
    const Started changed = Verified();
    EXPECT_EQ(changed.exitCode, ExitCodeAsSeen(SetupExitCode::NotInstalled));
    EXPECT_EQ(changed.standardOutput, "not installed: " + LibraryText + last + " differs in content\n");
}

// What keeps /VERIFY from an answer ends it as it ends an installation, with nothing on standard
// output; a target that holds nothing of the pack is simply not installed.
TEST_F(Verify, EndsAsAnInstallationWouldWhereItCannotTell)
{
    const struct {
        const char* why;
        std::function<void(Verify&)> arrange;
        Texts words;
        SetupExitCode code;
        std::string lineStart;
    } cases[] = {
        {"a missing target", [](Verify& t) { t.AddPack("pack.tar", "A"); }, {"/VERIFY", "/DIR=D:\\Nowhere"},
         SetupExitCode::TargetMissing, ""},
        {"no archives", [](Verify&) {}, {"/VERIFY"}, SetupExitCode::NoArchives, ""},
        {"a switch with a value", [](Verify& t) { t.AddPack("pack.tar", "A"); }, {"/VERIFY=yes"},
         SetupExitCode::StartRefused, ""},
        {"an archive cut off",
         [](Verify& t) {
             t.AddPack("pack.tar", "A");
             fs::resize_file(t.SetupFolder() / "pack.tar", 3000);
         },
         {"/VERIFY"}, SetupExitCode::PackRefused, ""},
        {"an empty target", [](Verify& t) { t.AddPack("pack.tar", "A"); }, {"/VERIFY"}, SetupExitCode::NotInstalled,
         "not installed: " + LibraryText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        fs::remove_all(SetupFolder());
        fs::create_directories(SetupFolder());
        fs::create_directories(D().Host(Library));
        c.arrange(*this);
        const Started started = Verified(c.words);
        EXPECT_EQ(started.exitCode, ExitCodeAsSeen(c.code));
        if (c.lineStart.empty()) {
            EXPECT_EQ(started.standardOutput, "");
            EXPECT_NE(started.standardError, "") << "why it could not tell goes to standard error";
        } else {
            EXPECT_TRUE(started.standardOutput.starts_with(c.lineStart)) << started.standardOutput;
        }
    }
}

// The archive beside the program cut off after a whole member of the content (a download that broke
// off, a cloud folder still syncing), over the pack installed whole: what is left of it is never
// taken for the pack in place.
TEST_F(Verify, AnArchiveCutOffAfterAWholeMemberIsNeverInstalled)
{
    const fixtures::SetupFolder setup(SetupFolder());
    const fixtures::TarBlocks whole = fixtures::TarBlocks()
                                          .File(Designs + "rose.jpg", "a rose")
                                          .File(Designs + "tulip.jpg", "a tulip")
                                          .File(Designs + "lily.jpg", "a lily")
                                          .End();
    whole.Write(SetupFolder() / "pack.tar");
    Install();
    // rose.jpg's header and data block end at byte 1024, the next header at 1536.
    const std::string cutAfterRose = whole.Bytes().substr(0, 1024);
    const struct {
        const char* cut;
        std::string bytes;
        std::string told;
    } cases[] = {
        {"without the end blocks", cutAfterRose,
         "it cannot be read whole: it ends after its member " + Designs + "rose.jpg without the blocks that end an archive"},
        {"inside the next header", cutAfterRose + whole.Bytes().substr(1024, 100),
         "it cannot be read whole: it ends inside its header at byte 1024 (after its member " + Designs + "rose.jpg)"},
        {"inside the next member's data", whole.Bytes().substr(0, 1536 + 3),
         "it cannot be read whole: it ends inside the data of its member " + Designs + "tulip.jpg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cut);
        fixtures::TarBlocks().Raw(c.bytes).Write(SetupFolder() / "pack.tar");
        const Started started = Verified();
        EXPECT_EQ(started.exitCode, ExitCodeAsSeen(SetupExitCode::PackRefused));
        EXPECT_EQ(started.standardOutput, "");
        EXPECT_EQ(started.standardError, "The archive pack.tar can never be installed: " + c.told + ". Nothing was changed.\n");
    }
}

// A pack the installation refuses for one of its members is never in place, though every file it
// would place is there: here its rose comes twice, with the same bytes.
TEST_F(Verify, APackWhoseMembersTheInstallationRefusesIsNeverInstalled)
{
    const fixtures::SetupFolder setup(SetupFolder());
    fixtures::TarBlocks().File(Designs + "rose.jpg", "a rose").File(Designs + "tulip.jpg", "a tulip").End().Write(
        SetupFolder() / "pack.tar");
    Install();
    fixtures::TarBlocks()
        .File(Designs + "rose.jpg", "a rose")
        .File(Designs + "tulip.jpg", "a tulip")
        .File(Designs + "rose.jpg", "a rose")
        .End()
        .Write(SetupFolder() / "pack.tar");
    const Started started = Verified();
    EXPECT_EQ(started.exitCode, ExitCodeAsSeen(SetupExitCode::PackRefused));
    EXPECT_EQ(started.standardOutput, "");
    EXPECT_TRUE(started.standardError.starts_with("The archive pack.tar can never be installed: its member " + Designs +
                                                  "rose.jpg comes twice in the archive"))
        << started.standardError;
}

// A run that stopped part-way and could not undo leaves its journal: the target holds neither
// installation until the next run takes it up, so /VERIFY says not installed, and what to do, whatever
// the target's files are; once the next run has installed, the pack is in place again.
TEST_F(Verify, AnInterruptedInstallationIsNotInPlaceUntilTheSetupRunsAgain)
{
    AddPack("pack.tar", "A");
    // The backup folder of an earlier installation with old content: the commit makes none.
    fs::create_directories(D().Host(Library + "_OLD"));
    Install();
    // The second rename of a second installation fails, and the undo of the first fails too.
    win32::FailCallsAfter(win32::FileService::Move, 1, 2, win32::ErrorWriteProtect);
    ExpectUnfinished();
    const Started stopped = Start({"/VERYSILENT"});
    win32::FailNextCalls(win32::FileService::Move, 0, win32::ErrorSuccess);
    ASSERT_EQ(stopped.exitCode, ExitCodeAsSeen(SetupExitCode::Unfinished));
    ASSERT_TRUE(fs::exists(D().Host(Library + "/.tamborels-unpacking/journal")));

    const Started interrupted = Verified();

    const std::string told = "not installed: an installation was interrupted; run the setup again";
    EXPECT_EQ(interrupted.exitCode, ExitCodeAsSeen(SetupExitCode::NotInstalled));
    EXPECT_EQ(interrupted.standardOutput, told + "\n");
    ExpectLog(interrupted, VerifyWords, {"Verifying the pack in " + LibraryText + " (the designs only)", told},
              ExitCodeAsSeen(SetupExitCode::NotInstalled), MeaningOf(SetupExitCode::NotInstalled));

    const Started next = Start({"/VERYSILENT", LogSwitch});
    ASSERT_EQ(next.exitCode, 0) << testing::PrintToString(next.log);
    const Started again = Verified();
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_TRUE(again.standardOutput.starts_with("installed: ")) << again.standardOutput;
}

// A deployment tool may ask while an installation runs: /VERIFY takes no lock that would stop it.
TEST_F(Verify, TakesNoLockThatWouldStopAnInstallation)
{
    AddPack("pack.tar", "A");
    Install();
    const win32::FolderLock installing = win32::LockFolderW(win32::AnsiToWide(LibraryText));
    ASSERT_TRUE(installing.Held());
    EXPECT_EQ(Verified().exitCode, 0);
}

}  // namespace
