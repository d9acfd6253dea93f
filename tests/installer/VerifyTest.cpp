// /VERIFY: whether the pack beside the program is in place, told in one line and an exit code, with nothing changed.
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
