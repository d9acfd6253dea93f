// The commit as the whole run makes it: a rename that fails at any step, a staged file that goes while the backup message is open, an undo that meets a holder, a run cut short whose journal the next run takes up, and no journal left once the pack is in place.
#include "InstallationRunFixture.h"

#include "Commit.h"
#include "InstallationPlan.h"
#include "Journal.h"
#include "PrivateArea.h"

#include "win32/CodePage.h"
#include "win32/ErrorText.h"
#include "win32/FaultSeam.h"
#include "win32/HeldFiles.h"
#include "win32/LastError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace installer_testing;

const std::string LibraryText = "D:\\Mervadex\\Library\\Tamborels\\";
const std::string BackupText = "D:\\Mervadex\\Library\\Tamborels_OLD\\";
const std::string AreaText = LibraryText + ".tamborels-unpacking\\";
const std::string EarlierReceipt = "tamborels-pack-0123456789abcdef.receipt";
const std::string Designs = "mx5300alfa/services/tamborels/designs/";
// Where the first archive's designs lie staged, in the library layout.
const std::string StagedDesigns = AreaText + "1\\mx5300alfa\\services\\tamborels\\designs\\";
const std::string NotFound = win32::SystemErrorText(win32::ErrorFileNotFound);

const std::string ReceiptStopped = "The receipt of a pack installed before could not be removed from " + LibraryText + "\n";
const std::string BackupStopped = "Old Tamborels could not be moved to " + BackupText + "\n";
const std::string PlacementStopped = "The pack could not be put in place in " + LibraryText + "\n";
// The last line of a placement undone after the user was told where the old content went.
const std::string MovedBack = "The old Tamborels were moved back from " + BackupText + ".\nNothing was changed.";

// The entry that a box of a commit that stopped names: its second line, up to the system's reason.
std::string NamedEntry(const std::string& box)
{
    const std::size_t line = box.find('\n');
    if (line == std::string::npos) return {};
    const std::size_t end = box.find(": ", line);
    return box.substr(line + 1, end == std::string::npos ? std::string::npos : end - line - 1);
}

class CommitInTheRun : public InstallationRun {
protected:
    ~CommitInTheRun() override
    {
        win32::FailNextCalls(win32::FileService::Move, 0, win32::ErrorSuccess);
        win32::FailNextCalls(win32::FileService::List, 0, win32::ErrorSuccess);
    }

    // The old installation every case starts from: JPEG files and "Masks" that go into the backup,
    // where an older backup holds old.jpg, and a folder of the user's that the pack merges into.
    void OldLibrary(bool withMasks)
    {
        OldInstallation(Library, withMasks ? Join(OldJpegFiles, OldMasks) : OldJpegFiles);
        OldInstallation(Library, {File("sub/keep.txt", "the user's own")});
        EarlierBackup(Library, {File("old.jpg", "older jpeg")});
    }
};

// The commit's renames stopped one by one: whichever fails (an earlier receipt going aside, an older
// backup stepping aside, old content going into the backup, a replaced file going aside, the pack
// going into place, the receipt's rename last), every step before it is undone, the run ends with 3,
// and its box names the entry. The run after the last of them installs.
TEST_F(CommitInTheRun, ARenameThatFailsAtAnyStepIsUndoneWithNothingChanged)
{
    OldLibrary(false);
    fixtures::Write(D().Host(Library), {File(EarlierReceipt, "an earlier pack"),
                                        File("shapes/leaf.jpg", "the user's leaf, which the pack replaces")});
    Setup().AddArchive("pack.tar", fixtures::Pack("A"));
    const DriveState old = StateOf(D().Root());

    std::set<std::string> named;
    int stopped = 0;
    for (;; ++stopped) {
        ASSERT_LT(stopped, 100) << "a commit of a few entries makes no hundred renames";
        SCOPED_TRACE("the rename after " + std::to_string(stopped) + " made fails");
        win32::FailCallsAfter(win32::FileService::Move, stopped, 1, win32::ErrorWriteProtect);

        const Texts boxes = Run();

        if (Report.Ending() == SetupExitCode::Installed) break;
        EXPECT_EQ(Report.Ending(), SetupExitCode::BackupIncomplete);
        ASSERT_FALSE(boxes.empty());
        const std::string& box = boxes.back();
        // An earlier receipt goes aside into the private folder, not into the backup: the box says which.
        const bool receipt = NamedEntry(box) == LibraryText + EarlierReceipt;
        const bool beforeTheBackupMessage = box.starts_with(receipt ? ReceiptStopped : BackupStopped);
        EXPECT_TRUE(beforeTheBackupMessage || (!receipt && box.starts_with(PlacementStopped))) << box;
        // Once the backup is made the user is told so, then that it went back.
        EXPECT_EQ(boxes.size(), beforeTheBackupMessage ? 1u : 2u);
        if (!beforeTheBackupMessage) {
            EXPECT_EQ(boxes.front(), LibraryBackupText);
        }
        const std::string said = ": " + win32::SystemErrorText(win32::ErrorWriteProtect) + ".\n";
        EXPECT_TRUE(box.ends_with(said + (beforeTheBackupMessage ? "Nothing was changed." : MovedBack))) << box;
        named.insert(NamedEntry(box));
        EXPECT_TRUE(StateOf(D().Root()) == old) << DifferencesOf(old, StateOf(D().Root()));
    }
    win32::FailNextCalls(win32::FileService::Move, 0, win32::ErrorSuccess);

    // Each kind of step was among them, each rename named once.
    EXPECT_EQ(named.size(), static_cast<std::size_t>(stopped));
    for (const std::string& entry :
         {LibraryText + EarlierReceipt, BackupText + "old.jpg", LibraryText + "old.jpg", LibraryText + "COVER.JPG",
          LibraryText + "shapes\\leaf.jpg", StagedDesigns + "rose.jpg", StagedDesigns + "A-only.jpg",
          StagedDesigns + "shapes\\leaf.jpg", AreaText + "receipt"}) {
        EXPECT_TRUE(named.contains(entry)) << entry << " in " << testing::PrintToString(named);
    }
    EXPECT_EQ(PlacedContents(D().Host(Library)),
              Merge(fixtures::LibraryContent("A"), {{"sub/keep.txt", "the user's own"}}));
}

// While the box that says the old content is in the backup is open, a staged file goes (a scanner
// takes it): the placement stops at it, the backup goes back, and the box names what was missing.
// A folder whose listing stops short, at any of the run's listings (the archives beside the program,
// the checks of the log, what tar wrote, the merge of the archives, the plan's views): what the run
// did not see may be anything, so it never ends as installed with less than the whole pack, and
// whatever it ends with, the old installation or the new one stands.
TEST_F(CommitInTheRun, AListingThatStopsShortAtAnyPointNeverEndsAsInstalledWithLessThanThePack)
{
    OldLibrary(false);
    const fixtures::SetupFolder setup = Setup();
    setup.AddArchive("first.tar", fixtures::Pack("A"));
    setup.AddArchive("second.tar", fixtures::Pack("B"));
    const Files pack = Under(Library, Merge(fixtures::LibraryContent("B"), {{"A-only.jpg", "A only"}}));

    std::set<int> endings;
    for (int stopped = 0;; ++stopped) {
        ASSERT_LT(stopped, 2000) << "a run over two small archives lists no two thousand entries";
        SCOPED_TRACE("the listing after " + std::to_string(stopped) + " entries stops");
        win32::FailCallsAfter(win32::FileService::List, stopped, 1, win32::ErrorIoDevice);

        Run();

        const bool met = win32::PlantedFailuresLeft(win32::FileService::List) == 0;
        if (Report.Ending() == SetupExitCode::Installed) {
            const Files after = DriveD();
            for (const auto& [path, content] : pack) {
                const auto found = after.find(path);
                ASSERT_TRUE(found != after.end() && found->second == content) << "installed without " << path;
            }
            // Put back as it was for the next stop: the fixture's old library, untouched archives.
            if (met) {
                testing_support::RemoveTree(D().Host(Library));
                testing_support::RemoveTree(D().Host(LibraryBackup));
                OldLibrary(false);
            }
        }
        if (!met) break;
        endings.insert(static_cast<int>(Report.Ending().value_or(SetupExitCode::Installed)));
        if (testing::Test::HasFatalFailure()) return;
    }
    win32::FailNextCalls(win32::FileService::List, 0, win32::ErrorSuccess);
    EXPECT_TRUE(endings.size() > 1) << "some listings the run depends on stopped it";
}

TEST_F(CommitInTheRun, AStagedFileThatGoesBeforeItsPlacementStopsTheCommitAndAllIsUndone)
{
    OldLibrary(true);
    Setup().AddArchive("pack.tar", fixtures::Pack("A"));
    const testing_support::TreeSnapshot before = Snapshot(D().Root());
    const fs::path staged = D().Host(Library + "/.tamborels-unpacking/1/" + Designs + "rose.jpg");
    AnswerFirst({BoxAnswer::Press(mrOk).After(50)});
    bool taken = false;
    WhileServed([&] {
        if (!taken && fs::exists(D().Host(LibraryBackup + "/Masks/square.png"))) taken = fs::remove(staged);
    });

    const Texts boxes = Run();

    EXPECT_TRUE(taken) << "the staged file was there while the box was open";
    EXPECT_EQ(boxes, (Texts{LibraryBackupText, PlacementStopped + StagedDesigns + "rose.jpg: " + NotFound + ".\n" +
                                                   MovedBack}));
    EXPECT_EQ(Report.Ending(), SetupExitCode::BackupIncomplete);
    EXPECT_EQ(Snapshot(D().Root()), before);
}

// A run killed while its last message is open, the pack in place: its journal is gone already, so that
// the next run finds a stage to remove, not a commit to take up again.
TEST_F(CommitInTheRun, WhileTheFinishedMessageIsOpenNoJournalIsLeft)
{
    OldLibrary(true);
    Setup().AddArchive("pack.tar", fixtures::Pack("A"));
    const fs::path area = D().Host(Library + "/.tamborels-unpacking");
    AnswerFirst({BoxAnswer::Press(mrOk), BoxAnswer::Press(mrOk).After(50)});
    std::optional<bool> journalWhileOpen;
    WhileServed([&] {
        if (!journalWhileOpen && BoxesSoFar().size() == 2 && fs::exists(area)) {
            journalWhileOpen = fs::exists(fs::symlink_status(area / "journal"));
        }
    });

    EXPECT_EQ(Run(), (Texts{LibraryBackupText, Finished}));

    ASSERT_TRUE(journalWhileOpen.has_value()) << "the private folder was still there while the message was open";
    EXPECT_FALSE(*journalWhileOpen);
    EXPECT_FALSE(fs::exists(area));
}

// The placement stops (its staged file gone), and the undo's first rename back, old content leaving
// the backup, meets a program that holds it: for a moment, waited out and all undone; for good, the
// run ends with 4, its journal kept, and the next run with nothing held undoes it and installs.
class UndoUnderAHolder : public CommitInTheRun {
protected:
    // A pack of one design, whose placement is the first rename after the backup's; the staged file
    // goes while the backup's box is open, and the next `heldTries` tries of the renames after the
    // placement's (the undo's) fail as a holder makes them fail.
    void TakeTheStagedFileAndHoldTheUndo(int heldTries)
    {
        OldLibrary(true);
        Setup().AddArchive("pack.tar", {File(Designs + "rose.jpg", "new rose")});
        KeepLog();
        AnswerFirst({BoxAnswer::Press(mrOk).After(50)});
        WhileServed([this, heldTries, taken = false]() mutable {
            if (taken || !fs::exists(D().Host(LibraryBackup + "/Masks/square.png"))) return;
            taken = fs::remove(D().Host(Library + "/.tamborels-unpacking/1/" + Designs + "rose.jpg"));
            win32::FailCallsAfter(win32::FileService::Move, 1, heldTries, win32::ErrorSharingViolation);
        });
    }

    // The retries the log tells of, whatever entry each waited for.
    Texts Retries() const
    {
        Texts retries;
        for (const std::string& line : LogLines()) {
            if (line.ends_with("): retrying")) retries.push_back(line);
        }
        return retries;
    }

    // What one uninterrupted run of the one-design pack leaves: the design in place, the old content
    // in the backup beside the older backup's, the user's own where it was.
    Files Installed() const
    {
        return Merge(Under(Library, {{"rose.jpg", "new rose"}, {"sub/keep.txt", "the user's own"}}),
                     Under(LibraryBackup, Merge(AsFiles(Join(OldJpegFiles, OldMasks)), {{"old_001.jpg", "older jpeg"}})));
    }
};

TEST_F(UndoUnderAHolder, ForAMomentIsWaitedOutAndAllIsUndone)
{
    TakeTheStagedFileAndHoldTheUndo(3);
    const testing_support::TreeSnapshot before = Snapshot(D().Root());

    const Texts boxes = Run();

    EXPECT_EQ(boxes, (Texts{LibraryBackupText, PlacementStopped + StagedDesigns + "rose.jpg: " + NotFound + ".\n" +
                                                   MovedBack}));
    EXPECT_EQ(Report.Ending(), SetupExitCode::BackupIncomplete);
    EXPECT_EQ(Retries(), Texts(3, BackupText + "Masks is in use by another program (32): retrying"))
        << "the last step made, Masks into the backup, is the first undone";
    EXPECT_EQ(Snapshot(D().Root()), before);
}

TEST_F(UndoUnderAHolder, ForGoodEndsUnfinishedAndTheNextRunUndoesItAndInstalls)
{
    TakeTheStagedFileAndHoldTheUndo(1000);
    ExpectUnfinished();

    const Texts stoppedBoxes = Run();

    EXPECT_EQ(stoppedBoxes,
              (Texts{LibraryBackupText,
                     PlacementStopped + StagedDesigns + "rose.jpg: " + NotFound + ".\nWhat was already changed could not "
                     "all be undone: " + BackupText + "Masks is in use by another program. Close that program, then "
                     "start the setup again.\nThe folder " + LibraryText + " holds neither the old installation nor "
                     "the new one whole. Start the setup again: it finishes or undoes the installation first."}));
    EXPECT_EQ(Report.Ending(), SetupExitCode::Unfinished);
    EXPECT_EQ(Retries(), Texts(std::size(win32::HeldFilePauses), BackupText + "Masks is in use by another program (32): retrying"));
    EXPECT_TRUE(fs::exists(D().Host(Library + "/.tamborels-unpacking/journal")));
    EXPECT_TRUE(fs::exists(D().Host(Library + "/.tamborels-unpacking/undo"))) << "the next run goes on undoing";
    EXPECT_EQ(ReadFile(D().Host(LibraryBackup + "/Masks/square.png")), "old square mask") << "Masks stayed held in the backup";

    win32::FailNextCalls(win32::FileService::Move, 0, win32::ErrorSuccess);
    WhileServed({});
    const Texts boxes = Run();

    EXPECT_EQ(boxes, (Texts{LibraryBackupText, Finished}));
    EXPECT_EQ(DriveD(), Installed());
    const Texts logged = LogLines();
    EXPECT_TRUE(std::any_of(logged.begin(), logged.end(), [](const std::string& line) {
        return line.starts_with("An installation into " + LibraryText + " was cut short while it was undone, after ");
    })) << testing::PrintToString(logged);
}

// A run cut short after any step of its commit, its journal whole (as a kill leaves it): the next run
// finishes that commit, then installs as any run does, and the target ends exactly as one run that
// was never cut short leaves it, every old file kept, no private folder left.
class CutShort : public CommitInTheRun {
protected:
    const FolderPaths target = BothForms(LibraryText);
    const FolderPaths backup = BothForms(BackupText);

    // The old installation, and, where `olderBackup`, a backup folder that an earlier installation left.
    void OldState(bool olderBackup)
    {
        fs::remove_all(D().Host(Library));
        fs::remove_all(D().Host(LibraryBackup));
        OldInstallation(Library, Join(Join(OldJpegFiles, OldMasks), {File("sub/keep.txt", "the user's own")}));
        if (olderBackup) EarlierBackup(Library, {File("old.jpg", "older jpeg")});
        fixtures::Write(D().Host(Library), {File("shapes/leaf.jpg", "the user's leaf, which the pack replaces")});
    }

    // The old state, then the pack staged as a run stages it, planned and journaled: the steps of the commit.
    InstallationPlan StagedAndPlanned(bool olderBackup)
    {
        OldState(olderBackup);
        fixtures::Write(D().Host(Library + "/.tamborels-unpacking/1"), fixtures::Pack("A"));
        fixtures::Write(D().Host(Library + "/.tamborels-unpacking"), {File("receipt", "the pack cut short")});
        fs::create_directories(D().Host(Library + "/.tamborels-unpacking/aside"));
        const StagedContent staged{.content = win32::AnsiToWide(StagedDesigns),
                                   .aside = win32::AnsiToWide(AreaText + "aside\\"),
                                   .receipt = win32::AnsiToWide(AreaText + "receipt"),
                                   .receiptName = u"tamborels-pack-fedcba9876543210.receipt"};
        PlannedInstallation planned = PlanInstallation(target, backup, staged);
        EXPECT_EQ(planned.problem, "");
        EXPECT_EQ(WriteJournal(planned.plan->plan, u"D:\\Mervadex\\Library\\", PrivateArea::JournalIn(target)), "");
        return std::move(*planned.plan);
    }

    // The commit cut short after each of its steps in turn.
    void TakenUpAfterEveryStep(bool olderBackup)
    {
        Setup().AddArchive("pack.tar", fixtures::Pack("A"));
        KeepLog();
        OldState(olderBackup);
        ASSERT_EQ(Run(), (Texts{LibraryBackupText, Finished}));
        const Files installedOnce = PlacedContents(D().Host(Library));

        const std::size_t steps = StagedAndPlanned(olderBackup).plan.Size();
        ASSERT_GT(steps, 8u);
        for (std::size_t made = 0; made <= steps; ++made) {
            SCOPED_TRACE("cut short after " + std::to_string(made) + " of " + std::to_string(steps) + " steps");
            const InstallationPlan plan = StagedAndPlanned(olderBackup);
            ASSERT_FALSE(
                Commit(plan.plan, PrivateArea::UndoMarkIn(target), 0, Commit::Pauses::Skipped).MakeThrough(made).has_value());

            const Texts boxes = Run();

            EXPECT_EQ(boxes, (Texts{LibraryBackupText, Finished}));
            EXPECT_EQ(PlacedContents(D().Host(Library)), installedOnce);
            EXPECT_FALSE(fs::exists(D().Host(Library + "/.tamborels-unpacking")));
            const Texts logged = LogLines();
            EXPECT_TRUE(std::any_of(logged.begin(), logged.end(), [](const std::string& line) {
                return line.starts_with("An installation into " + LibraryText + " was cut short after ") &&
                       line.ends_with(": it is finished first");
            })) << testing::PrintToString(logged);
        }
    }
};

TEST_F(CutShort, AfterAnyStepIsFinishedAndTheNextRunEndsAsOneUninterruptedRun)
{
    TakenUpAfterEveryStep(true);
}

// The same where the commit makes the backup folder itself: the journal's step that makes it names
// the folder that holds the target, which the journal reads back as no folder of the target's.
TEST_F(CutShort, BeforeTheBackupFolderWasMadeIsFinishedByTheNextRun)
{
    TakenUpAfterEveryStep(false);
}

// A run cut short during its backup, whose commit the next run can neither finish nor undo (every
// rename refused): that run ends with 4 having installed nothing of its own, says so, and claims no
// part of its pack in place; the run after it undoes the commit and installs.
TEST_F(CutShort, ThatCanBeNeitherFinishedNorUndoneEndsUnfinishedHavingInstalledNothing)
{
    Setup().AddArchive("pack.tar", fixtures::Pack("A"));
    KeepLog();
    const InstallationPlan plan = StagedAndPlanned(true);
    ASSERT_LT(plan.receiptsEnd + 2, plan.backupEnd);
    ASSERT_FALSE(Commit(plan.plan, PrivateArea::UndoMarkIn(target), 0, Commit::Pauses::Skipped)
                     .MakeThrough(plan.receiptsEnd + 2)
                     .has_value());
    win32::FailNextCalls(win32::FileService::Move, 1000, win32::ErrorWriteProtect);
    ExpectUnfinished();

    const Texts boxes = Run();

    win32::FailNextCalls(win32::FileService::Move, 0, win32::ErrorSuccess);
    EXPECT_EQ(Report.Ending(), SetupExitCode::Unfinished);
    ASSERT_EQ(boxes.size(), 1u) << testing::PrintToString(boxes);
    EXPECT_TRUE(boxes[0].starts_with("An installation into " + LibraryText +
                                     " that was cut short could not be finished or undone: "))
        << boxes[0];
    EXPECT_TRUE(boxes[0].ends_with(": " + win32::SystemErrorText(win32::ErrorWriteProtect) + ".\nThe folder " +
                                   LibraryText + " holds neither the old installation nor the new one whole. Nothing "
                                   "of this run's pack was installed. Start the setup again once the entry is free."))
        << boxes[0];
    const Texts logged = LogLines();
    ASSERT_FALSE(logged.empty());
    EXPECT_EQ(logged.back(), "Exit code 4: " + std::string(MeaningOf(SetupExitCode::Unfinished)));
    EXPECT_EQ(logged.back().find("part of the new one"), std::string::npos) << "none of the pack is in place";
    EXPECT_NE(logged.back().find("a run cut short"), std::string::npos) << logged.back();
    EXPECT_TRUE(fs::exists(D().Host(Library + "/.tamborels-unpacking/journal")));

    EXPECT_EQ(Run(), (Texts{LibraryBackupText, Finished}));
    EXPECT_EQ(Report.Ending(), SetupExitCode::Installed);
    EXPECT_FALSE(fs::exists(D().Host(Library + "/.tamborels-unpacking")));
}

}  // namespace
