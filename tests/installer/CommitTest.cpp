// The commit on its own: planned against a target with old content, an older backup and an earlier receipt; made whole, undone after every step, and taken up by a later run after a kill at every step.
#include "Commit.h"
#include "InstallationPlan.h"
#include "Journal.h"
#include "PrivateArea.h"
#include "Recovery.h"

#include "FileHolder.h"
#include "Packs.h"
#include "TempDrive.h"
#include "TreeSnapshot.h"

#include "win32/CodePage.h"
#include "win32/FaultSeam.h"
#include "win32/LastError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using fixtures::File;
using testing_support::Snapshot;
using testing_support::TreeSnapshot;

const std::string Area = "Lib/.tamborels-unpacking";
const WideString Receipt = u"tamborels-pack-fedcba9876543210.receipt";

// Drive D: with the target D:\Lib\ and its backup D:\Lib_OLD\: old content, an older backup that
// holds names the new one brings, a file the pack replaces, an earlier receipt, and the pack staged
// in the private folder as a run leaves it before its commit.
struct StagedTarget {
    // With `olderBackup`, the backup folder is there already and holds names the new backup brings;
    // without, the commit makes it.
    explicit StagedTarget(bool olderBackup = true)
    {
        fixtures::Write(drive_.Host("Lib"), {File("old.jpg", "old jpeg"), File("COVER.JPG", "old cover"),
                                             File("Masks/square.png", "old square"), File("Masks/fine/star.png", "old star"),
                                             File("sub/keep.txt", "the user's"), File("shapes/Leaf.jpg", "old leaf"),
                                             File("tamborels-pack-0123456789abcdef.receipt", "an earlier pack")});
        if (olderBackup) {
            fixtures::Write(drive_.Host("Lib_OLD"), {File("old.jpg", "older jpeg"), File("Masks/square.png", "older square")});
        }
        fixtures::Write(drive_.Host(Area), {File("1/content/rose.jpg", "new rose"), File("1/content/shapes/leaf.jpg", "new leaf"),
                                            File("1/content/shapes/new.jpg", "new shape"), File("1/content/Masks/m.png", "new mask"),
                                            File("receipt", "the new pack")});
        fs::create_directory(drive_.Host(Area + "/aside"));
        old_ = UsersTree();
    }
    ~StagedTarget() { win32::FailNextCalls(win32::FileService::Move, 0, win32::ErrorSuccess); }

    // The plan, written to its journal as the run writes it.
    InstallationPlan Planned() const
    {
        const PlannedInstallation planned =
            PlanInstallation(target_, backup_, {u"D:\\Lib\\.tamborels-unpacking\\1\\content\\", 4, u"D:\\Lib\\.tamborels-unpacking\\aside\\",
                                                u"D:\\Lib\\.tamborels-unpacking\\receipt", Receipt});
        EXPECT_EQ(planned.problem, "");
        EXPECT_EQ(WriteJournal(planned.plan->plan, u"D:\\", PrivateArea::JournalIn(target_)), "");
        return *planned.plan;
    }

    // What the user sees: the target and the backup folder, the private folder aside.
    TreeSnapshot UsersTree() const
    {
        TreeSnapshot tree;
        for (const std::string top : {"Lib", "Lib_OLD"}) {
            for (auto& [path, entry] : Snapshot(drive_.Host(top))) {
                if (!path.starts_with(".tamborels-unpacking")) tree[top + "/" + path] = entry;
            }
        }
        return tree;
    }

    bool AreaGone() const { return !fs::exists(fs::symlink_status(drive_.Host(Area))); }

    const testing_support::TempDrive drive_{'D'};
    const FolderPaths target_ = BothForms("D:\\Lib\\");
    const FolderPaths backup_ = BothForms("D:\\Lib_OLD\\");
    TreeSnapshot old_;
};

// The whole commit: the old content in the backup, the older backup's files beside under numbered
// names, the earlier receipt and the replaced leaf aside, the pack and its receipt in place.
TEST(CommitOfAStagedPack, MadeWholeLeavesTheNewInstallation)
{
    StagedTarget staged;
    const InstallationPlan plan = staged.Planned();
    Commit commit(plan.plan, PrivateArea::UndoMarkIn(staged.target_));

    EXPECT_FALSE(commit.MakeThrough(plan.plan.Size()).has_value());

    const auto contents = fixtures::Contents(staged.drive_.Root());
    const auto at = [&](const std::string& path) { return contents.count(path) ? contents.at(path) : "<missing>"; };
    EXPECT_EQ(at("Lib_OLD/old.jpg"), "old jpeg");
    EXPECT_EQ(at("Lib_OLD/old_001.jpg"), "older jpeg");
    EXPECT_EQ(at("Lib_OLD/COVER.JPG"), "old cover");
    EXPECT_EQ(at("Lib_OLD/Masks/square.png"), "old square");
    EXPECT_EQ(at("Lib_OLD/Masks/square_001.png"), "older square");
    EXPECT_EQ(at("Lib_OLD/Masks/fine/star.png"), "old star");
    EXPECT_EQ(at("Lib/rose.jpg"), "new rose");
    EXPECT_EQ(at("Lib/shapes/leaf.jpg"), "new leaf");
    EXPECT_EQ(at("Lib/shapes/Leaf.jpg"), "<missing>") << "one name for the leaf, in the pack's spelling";
    EXPECT_EQ(at("Lib/shapes/new.jpg"), "new shape");
    EXPECT_EQ(at("Lib/Masks/m.png"), "new mask");
    EXPECT_EQ(at("Lib/sub/keep.txt"), "the user's");
    EXPECT_EQ(at("Lib/" + win32::WideToAnsi(Receipt)), "the new pack");
    EXPECT_EQ(at("Lib/tamborels-pack-0123456789abcdef.receipt"), "<missing>");
    EXPECT_EQ(plan.jpegFiles, 2);
    EXPECT_TRUE(plan.hadMasks);
}

// The two shapes of a target: a backup folder with an older backup in it, and none yet.
class CommitOverABackup : public testing::TestWithParam<bool> {};

INSTANTIATE_TEST_SUITE_P(Backups, CommitOverABackup, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& item) { return item.param ? "olderBackup" : "noBackupYet"; });

// After each step, an undo brings back the old installation byte for byte.
TEST_P(CommitOverABackup, UndoneAfterAnyStepLeavesTheOldInstallation)
{
    const std::size_t steps = StagedTarget(GetParam()).Planned().plan.Size();
    for (std::size_t made = 0; made <= steps; ++made) {
        SCOPED_TRACE("undone after " + std::to_string(made) + " of " + std::to_string(steps) + " steps");
        StagedTarget fresh(GetParam());
        const InstallationPlan plan = fresh.Planned();
        Commit commit(plan.plan, PrivateArea::UndoMarkIn(fresh.target_), 0, Commit::Pauses::Skipped);
        ASSERT_FALSE(commit.MakeThrough(made).has_value());

        EXPECT_FALSE(commit.Undo().has_value());

        EXPECT_EQ(fresh.UsersTree(), fresh.old_);
    }
}

// Killed after any step, the next run finishes the commit: the new installation, as one run leaves
// it, and no private folder.
TEST_P(CommitOverABackup, KilledAfterAnyStepIsFinishedByTheNextRun)
{
    TreeSnapshot installed;
    {
        StagedTarget whole(GetParam());
        const InstallationPlan plan = whole.Planned();
        Commit commit(plan.plan, PrivateArea::UndoMarkIn(whole.target_), 0, Commit::Pauses::Skipped);
        ASSERT_FALSE(commit.MakeThrough(plan.plan.Size()).has_value());
        installed = whole.UsersTree();
    }
    const std::size_t steps = StagedTarget(GetParam()).Planned().plan.Size();
    for (std::size_t made = 0; made <= steps; ++made) {
        SCOPED_TRACE("killed after " + std::to_string(made) + " of " + std::to_string(steps) + " steps");
        StagedTarget fresh(GetParam());
        const InstallationPlan plan = fresh.Planned();
        Commit(plan.plan, PrivateArea::UndoMarkIn(fresh.target_), 0, Commit::Pauses::Skipped).MakeThrough(made);

        const Recovery recovery = RecoverCutShortRun(fresh.target_, fresh.backup_);

        EXPECT_EQ(recovery.found, Recovery::Found::Finished);
        EXPECT_EQ(recovery.problem, "");
        EXPECT_EQ(fresh.UsersTree(), installed);
        EXPECT_TRUE(fresh.AreaGone());
    }
}

// Killed while an undo went back, after any step: the next run goes on undoing, to the old installation.
TEST_P(CommitOverABackup, KilledWhileUndoingIsUndoneByTheNextRun)
{
    const std::size_t steps = StagedTarget(GetParam()).Planned().plan.Size();
    for (std::size_t made = 1; made <= steps; ++made) {
        SCOPED_TRACE("undo stopped after " + std::to_string(made) + " of " + std::to_string(steps) + " steps");
        StagedTarget fresh(GetParam());
        const InstallationPlan plan = fresh.Planned();
        Commit commit(plan.plan, PrivateArea::UndoMarkIn(fresh.target_), 0, Commit::Pauses::Skipped);
        ASSERT_FALSE(commit.MakeThrough(made).has_value());
        // The first rename back fails, as a kill would stop it there.
        win32::FailNextCalls(win32::FileService::Move, 1, win32::ErrorWriteProtect);
        commit.Undo();
        win32::FailNextCalls(win32::FileService::Move, 0, win32::ErrorSuccess);

        const Recovery recovery = RecoverCutShortRun(fresh.target_, fresh.backup_);

        EXPECT_EQ(recovery.found, Recovery::Found::Undone);
        EXPECT_EQ(fresh.UsersTree(), fresh.old_);
        EXPECT_TRUE(fresh.AreaGone());
    }
}

// An error that escapes the run between the commit's steps is undone on its way out. Where that undo
// stops at a step, the guard's holder is told (the run keeps its journal and ends with 4); where it
// goes through, the old installation is back and nobody is told.
TEST(CommitOfAStagedPack, AnUndoOnTheWayOutThatStopsIsTold)
{
    for (const bool undoStops : {false, true}) {
        SCOPED_TRACE(undoStops ? "the undo stops" : "the undo goes through");
        StagedTarget staged;
        const InstallationPlan plan = staged.Planned();
        Commit commit(plan.plan, PrivateArea::UndoMarkIn(staged.target_), 0, Commit::Pauses::Skipped);
        bool told = false;
        try {
            const UndoneUnlessComplete undoneOnTheWayOut(commit, [&] { told = true; });
            ASSERT_FALSE(commit.MakeThrough(plan.backupEnd).has_value());
            if (undoStops) win32::FailNextCalls(win32::FileService::Move, 1, win32::ErrorWriteProtect);
            throw std::runtime_error("an error on its way out");
        } catch (const std::runtime_error&) {
            // Out of the guard's scope, as the run's error leaves it.
        }
        win32::FailNextCalls(win32::FileService::Move, 0, win32::ErrorSuccess);

        EXPECT_EQ(told, undoStops);
        EXPECT_EQ(commit.UndoStopped(), undoStops);
        if (!undoStops) {
            EXPECT_EQ(staged.UsersTree(), staged.old_);
        }
    }
}

// A step that fails in the middle: every step before it is undone, and the failure names the entry.
TEST(CommitOfAStagedPack, AStepThatFailsIsNamedAndEveryStepBeforeItUndone)
{
    StagedTarget staged;
    const InstallationPlan plan = staged.Planned();
    Commit commit(plan.plan, PrivateArea::UndoMarkIn(staged.target_));
    ASSERT_FALSE(commit.MakeThrough(plan.backupEnd).has_value());
    ASSERT_TRUE(fs::remove(staged.drive_.Host(Area + "/1/content/rose.jpg"))) << "gone from the stage, as a scanner takes it";

    const std::optional<CommitFailure> failure = commit.MakeThrough(plan.plan.Size());

    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->failed.path, u"D:\\Lib\\.tamborels-unpacking\\1\\content\\rose.jpg");
    EXPECT_FALSE(failure->undoFailed.has_value());
    EXPECT_EQ(staged.UsersTree(), staged.old_);
}

// A journal cut short as it was written began no commit; one that names anything but the target
// and its backup, or holds a line the setup does not write, is never followed.
TEST(CommitOfAStagedPack, AJournalIsFollowedOnlyWhenWholeAndTheSetupsOwn)
{
    StagedTarget staged;
    const InstallationPlan plan = staged.Planned();
    const fs::path journal = staged.drive_.Host(Area + "/journal");
    const std::string whole = testing_support::ReadFile(journal);
    const JournalRead read = ReadJournal(PrivateArea::JournalIn(staged.target_), u"D:\\", {u"Lib", u"Lib_OLD"});
    ASSERT_TRUE(read.plan.has_value()) << read.problem;
    EXPECT_EQ(read.plan->Size(), plan.plan.Size());
    for (std::size_t i = 0; i < plan.plan.Size(); ++i) {
        EXPECT_EQ(read.plan->EntryOf(read.plan->Steps()[i]), plan.plan.EntryOf(plan.plan.Steps()[i]));
        EXPECT_EQ(read.plan->DestinationOf(read.plan->Steps()[i]), plan.plan.DestinationOf(plan.plan.Steps()[i]));
    }
    for (std::size_t cut = 0; cut < whole.size(); cut += 2) {
        testing_support::WriteFile(journal, whole.substr(0, cut));
        const JournalRead part = ReadJournal(PrivateArea::JournalIn(staged.target_), u"D:\\", {u"Lib", u"Lib_OLD"});
        EXPECT_TRUE(part.cutShort && !part.plan) << "cut after " << cut << " bytes: " << part.problem;
    }
    testing_support::WriteFile(journal, whole);
    const JournalRead elsewhere = ReadJournal(PrivateArea::JournalIn(staged.target_), u"D:\\", {u"Other", u"Other_OLD"});
    EXPECT_FALSE(elsewhere.plan.has_value());
    EXPECT_FALSE(elsewhere.cutShort);

    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::u16string text(whole.size() / 2, u'\0');
        std::memcpy(text.data(), whole.data(), whole.size());
        const std::u16string wideFrom(from.begin(), from.end());
        const std::size_t at = text.find(wideFrom);
        EXPECT_NE(at, std::u16string::npos) << from;
        text.replace(at, wideFrom.size(), std::u16string(to.begin(), to.end()));
        return std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2);
    };
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"F\tLib\\", "F\tLib\\..\\..\\"},
                                   {"F\tLib\\", "F\t\nF\tLib\\"},
                                   {"F\tLib\\", "F\tElsewhere\\"},
                                   {"\tsquare.png", "\t..\\square.png"},
                                   {"\nR\t", "\nQ\t"},
                                   {"\nend\n", "\nend\nP\n"}}) {
        testing_support::WriteFile(journal, replaced(from, to));
        const JournalRead foreign = ReadJournal(PrivateArea::JournalIn(staged.target_), u"D:\\", {u"Lib", u"Lib_OLD"});
        EXPECT_FALSE(foreign.plan.has_value()) << from << " as " << to;
        EXPECT_FALSE(foreign.cutShort) << from << " as " << to;
        EXPECT_NE(foreign.problem, "");
    }

    // The setup makes only the target and its backup folder in their parent; a journal that moves a
    // file of the target up there is not its own, nor one whose step names a folder it never declared
    // (the folders are numbered from 0: with two, there is no folder 2).
    for (const std::u16string& written :
         {std::u16string(u"Tamborels V2 Setup journal 1\nF\t\nF\tLib\\\nR\t1\told.jpg\t0\told.jpg\nend\n"),
          std::u16string(u"Tamborels V2 Setup journal 1\nF\t\nF\tLib\\\nR\t2\told.jpg\t1\tnew.jpg\nend\n")}) {
        testing_support::WriteFile(journal, std::string(reinterpret_cast<const char*>(written.data()), written.size() * 2));
        const JournalRead notOurs = ReadJournal(PrivateArea::JournalIn(staged.target_), u"D:\\", {u"Lib", u"Lib_OLD"});
        EXPECT_FALSE(notOurs.plan.has_value());
        EXPECT_FALSE(notOurs.cutShort);
        EXPECT_NE(notOurs.problem, "");
    }
}

// What the placement cannot do without losing what the user keeps: it is found before anything moves.
TEST(CommitOfAStagedPack, AFolderOrFileInTheWayOfTheOtherKindStopsThePlan)
{
    StagedTarget staged;
    fixtures::Write(staged.drive_.Host("Lib"), {File("rose.jpg/kept.txt", "a folder where the pack has a file")});

    const PlannedInstallation planned =
        PlanInstallation(staged.target_, staged.backup_, {u"D:\\Lib\\.tamborels-unpacking\\1\\content\\", 4, u"D:\\Lib\\.tamborels-unpacking\\aside\\",
                                            u"D:\\Lib\\.tamborels-unpacking\\receipt", Receipt});

    EXPECT_FALSE(planned.plan.has_value());
    EXPECT_EQ(planned.problem, "The setup cannot install into D:\\Lib\\: D:\\Lib\\rose.jpg is a folder where the pack "
                               "places the file rose.jpg. Move it elsewhere, then start the setup again. Nothing was changed.");
    EXPECT_EQ(testing_support::ReadFile(staged.drive_.Host("Lib/rose.jpg/kept.txt")), "a folder where the pack has a file");
}

// A folder that goes whole into the backup cannot move while a program holds a file or a folder
// anywhere below it (a program's working folder is held so): every entry of it, however deep, is
// tried with the step that moves it.
TEST(CommitOfAStagedPack, EachEntryDeepInAFolderThatMovesWholeIsTriedWithIt)
{
    StagedTarget staged(false);  // no older backup: Masks goes into the new one whole
    const InstallationPlan plan = staged.Planned();
    std::optional<std::uint32_t> masksStep;
    for (const std::uint32_t step : plan.usersSteps) {
        if (plan.plan.EntryOf(plan.plan.Steps()[step]) == u"D:\\Lib\\Masks") masksStep = step;
    }
    ASSERT_TRUE(masksStep.has_value()) << "the commit moves Masks whole";
    std::vector<std::pair<WideString, std::uint32_t>> tried;
    for (const InstallationPlan::EntryInside& inside : plan.usersEntriesInside) tried.emplace_back(inside.path, inside.step);
    for (const WideString entry : {u"D:\\Lib\\Masks\\square.png", u"D:\\Lib\\Masks\\fine", u"D:\\Lib\\Masks\\fine\\star.png"}) {
        EXPECT_NE(std::find(tried.begin(), tried.end(), std::pair(entry, *masksStep)), tried.end()) << win32::WideToAnsi(entry);
    }

    // Each entry inside, held as a scanner holds it, is the one the commit would stop at: the
    // entries the commit moves itself pass the check first.
    for (std::size_t i = 0; i < plan.usersEntriesInside.size(); ++i) {
        const InstallationPlan::EntryInside& inside = plan.usersEntriesInside[i];
        SCOPED_TRACE(win32::WideToAnsi(inside.path));
        win32::FailCallsAfter(win32::FileService::MoveCheck, static_cast<int>(plan.usersSteps.size() + i), 1,
                              win32::ErrorSharingViolation);
        const std::optional<HeldEntry> held = FirstEntryThatCannotMove(plan);
        win32::FailNextCalls(win32::FileService::MoveCheck, 0, win32::ErrorSuccess);
        ASSERT_TRUE(held.has_value());
        EXPECT_EQ(held->step, inside.step);
        EXPECT_EQ(held->failure.path, inside.path);
        EXPECT_EQ(held->failure.error, win32::ErrorSharingViolation);
    }

    // Linux moves a file or folder that another program holds, and a folder with it.
    if (!testing_support::HoldersKeepFilesInPlace()) return;
    const struct {
        const char* host;
        WideString windows;
    } heldEntries[] = {{"Lib/Masks/fine/star.png", u"D:\\Lib\\Masks\\fine\\star.png"},
                       {"Lib/Masks/fine", u"D:\\Lib\\Masks\\fine"}};
    for (const auto& entry : heldEntries) {
        testing_support::FileHolder holder(staged.drive_.Host(entry.host), {.sharesNothing = true, .letsGoAfter = std::nullopt});
        const std::optional<HeldEntry> held = FirstEntryThatCannotMove(plan);
        ASSERT_TRUE(held.has_value()) << entry.host;
        EXPECT_EQ(held->step, *masksStep) << entry.host;
        EXPECT_EQ(held->failure.path, entry.windows) << entry.host;
        EXPECT_EQ(held->failure.error, win32::ErrorSharingViolation) << entry.host;
    }
}

}  // namespace
