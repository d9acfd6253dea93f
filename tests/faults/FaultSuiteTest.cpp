// The installation run under faults: killed at each of its disk-changing calls, its commit failing and undone (and killed as it undoes), the disk or the volume full, files held or read-only, a tar that fails or hangs; no old file is lost and nothing outside changes.
#include "FaultDrive.h"
#include "FileHolder.h"
#include "ParamLabel.h"
#include "posix/OwnFileSystem.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <regex>

namespace {

namespace fs = std::filesystem;
using faults::ChildRunOptions;
using faults::CallPoint;
using faults::ChildRunOutcome;
using faults::MutationCall;
using faults::Mutation;
using faults::OldInstallationShape;
using faults::Tree;
using testing_support::PrintTo;

struct OldInstallationShapeCase {
    const char* label;
    OldInstallationShape shape;
};

class FaultRun : public faults::FaultDrive {
protected:
    void SetUp() override
    {
        Setup().AddArchive("pack.tar", FaultPack());
        OldInstallation();
        RememberOutside();
    }

    // After a fault: nothing lost, nothing outside; then an uninterrupted run completes the
    // installation and the same holds.
    void ExpectASecondRunCompletes()
    {
        RestoreTar();
        ExpectNothingLostNothingOutside();
        // A repeated installation backs up what the target holds now, and keeps the older backups.
        RememberOldFiles();
        ExpectInstalled(Run());
        ExpectNothingLostNothingOutside();
    }
};

// An old installation whose commit takes every kind of step: the JPEG files and Masks into an
// earlier backup, where names step aside and Masks merges into the older Masks (its emptied folder
// removed), an earlier receipt and a file that the pack replaces moved aside, the pack's entries
// placed, the receipt renamed in last.
OldInstallationShapeCase EveryKindOfStep()
{
    return {"everyKindOfStep",
            {{fixtures::File("shapes/leaf.jpg", "old leaf, which the pack replaces"),
              fixtures::File("shapes/keep.jpg", "old design beside it"),
              fixtures::File("tamborels-pack-0123456789abcdef.receipt", "an earlier pack's receipt\n")},
             {fixtures::File("Masks/square.png", "older square mask")},
             true}};
}

// No backup folder yet: the commit makes it first. No Masks folder either, whose backup waits a
// second first, which each kill and each next run would wait again.
OldInstallationShapeCase NoBackupYet() { return {"noBackupYet", {{}, {}, false, false}}; }

// Whether a call of the run's trace renames an entry of the folder `from` into the folder `into`:
// how the test knows that its kill points met each kind of step.
bool Renames(const MutationCall& call, const fs::path& from, const fs::path& into)
{
    return call.kind == Mutation::Rename && fs::path(call.path).parent_path() == from &&
           fs::path(call.to).parent_path() == into;
}

// Cases that hold a run against one uninterrupted run from the same old installation.
class WholeRunFaults : public FaultRun {
protected:
    // The drive before a run and after one uninterrupted run, and the whole run's calls.
    void RunOnceWhole(const OldInstallationShape& shape)
    {
        ShapeOldInstallation(shape);
        OldInstallation();
        RememberOutside();
        old_ = DriveWithoutThePrivateFolder();
        ChildRunOptions traced;
        traced.traceCalls = true;
        whole_ = Run(traced);
        ExpectInstalled(whole_);
        new_ = DriveWithoutThePrivateFolder();
        newTarget_ = Under(new_, faults::Library);
        ASSERT_EQ(whole_.calls.size(), static_cast<std::size_t>(whole_.mutations));
    }

    // The ordinals (from 1) of the whole run's calls from its commit's first step to its last: after
    // the journal is written, before it is removed.
    std::vector<long> CommitSteps() const
    {
        const fs::path journal = D().Host(faults::PrivateFolder) / "journal";
        std::vector<long> steps;
        bool written = false;
        for (std::size_t i = 0; i < whole_.calls.size(); ++i) {
            const MutationCall& call = whole_.calls[i];
            if (fs::path(call.path) == journal) {
                if (written) break;
                written = call.kind == Mutation::Write;
                continue;
            }
            if (written) steps.push_back(static_cast<long>(i + 1));
        }
        return steps;
    }

    bool DriveIsOld() const { return DriveWithoutThePrivateFolder() == old_ && !PrivateFolderLeft(); }
    bool PrivateFolderLeft() const { return fs::exists(fs::symlink_status(D().Host(faults::PrivateFolder))); }

    // Drive D: after a run cut short is the old installation or the new one, but for the private
    // folder; or, once a whole journal is there, the commit part-way, every entry as the old
    // installation or the new one holds it; `states` counts which. Nothing is lost meanwhile.
    void ExpectOldNewOrJournalled(std::map<std::string, int>& states) const
    {
        const Tree now = DriveWithoutThePrivateFolder();
        if (now == old_) {
            ++states["old"];
        } else if (now == new_) {
            ++states["new"];
        } else {
            ++states["part-way, journalled"];
            ExpectPartWayAndJournalled(now);
        }
        ExpectNothingLostNothingOutside();
    }

    void ExpectPartWayAndJournalled(const Tree& now) const
    {
        EXPECT_TRUE(WholeJournalLeft()) << "the drive is neither old nor new, and no whole journal tells the next run:"
                                        << faults::Differences(old_, now);
        for (const auto& [name, description] : now) {
            const auto old = old_.find(name);
            const auto placed = new_.find(name);
            EXPECT_TRUE((old != old_.end() && old->second == description) ||
                        (placed != new_.end() && placed->second == description))
                << name << " is neither as the old installation nor as the new one holds it";
        }
    }

    // The run after: it takes up what the last one left, then installs; the target is what one
    // uninterrupted run leaves, and nothing is lost.
    void ExpectTheNextRunCompletes()
    {
        RestoreTar();
        RememberOldFiles();
        ExpectInstalled(Run());
        const Tree target = Under(DriveWithoutThePrivateFolder(), faults::Library);
        EXPECT_TRUE(target == newTarget_) << "the target after the next run:" << faults::Differences(newTarget_, target);
        EXPECT_FALSE(PrivateFolderLeft());
        ExpectNothingLostNothingOutside();
    }

    static Tree Under(const Tree& drive, const std::string& folder)
    {
        Tree part;
        for (const auto& [name, description] : drive) {
            if (name.starts_with(folder + "/")) part[name] = description;
        }
        return part;
    }

    static std::string Told(const std::map<std::string, int>& states)
    {
        std::string told;
        for (const auto& [state, count] : states) told += " " + state + ": " + std::to_string(count) + ";";
        return told;
    }

    static std::string Described(long point, const MutationCall& call)
    {
        return "disk-changing call " + std::to_string(point) + " (kind " + std::to_string(static_cast<int>(call.kind)) +
               ") " + call.path + (call.to.empty() ? "" : " -> " + call.to);
    }

    Tree old_, new_, newTarget_;
    ChildRunOutcome whole_;
};

class KilledAtEveryCall : public WholeRunFaults, public testing::WithParamInterface<OldInstallationShapeCase> {};

// Killed at each disk-changing call the run makes, one after the other: the private folder made,
// the archive's copy (each write into it cut half-way), the start of tar, the receipt and the
// journal (each write cut half-way too), each step of the commit, the private folder's removal.
// Before the next run the drive is the old installation or the new one, or the commit part-way with
// its journal; the next run leaves the target as one whole run does.
TEST_P(KilledAtEveryCall, TheDriveIsOldNewOrJournalledAndTheNextRunCompletes)
{
    RunOnceWhole(GetParam().shape);
    if (HasFatalFailure()) return;

    // The kinds of step that the old installation of the case makes the commit take, each seen in the trace.
    const fs::path target = Target(), backup = Backup(), area = D().Host(faults::PrivateFolder);
    const auto made = [&](const std::function<bool(const MutationCall&)>& step) {
        return std::any_of(whole_.calls.begin(), whole_.calls.end(), step);
    };
    EXPECT_TRUE(made([&](const MutationCall& c) { return Renames(c, target, backup); })) << "no JPEG file into the backup";
    EXPECT_TRUE(made([&](const MutationCall& c) { return Renames(c, area / "1/mx5300alfa/services/tamborels/designs", target); }))
        << "no placement";
    EXPECT_TRUE(made([&](const MutationCall& c) {
        return Renames(c, area, target) && fs::path(c.to).filename().string().starts_with("tamborels-pack-");
    })) << "no receipt renamed in";
    EXPECT_TRUE(made([&](const MutationCall& c) { return c.kind == Mutation::Remove && fs::path(c.path) == area; }))
        << "no removal of the private folder";
    if (GetParam().shape.earlierBackup) {
        EXPECT_TRUE(made([&](const MutationCall& c) { return Renames(c, backup, backup); })) << "no step-aside in the backup";
        EXPECT_TRUE(made([&](const MutationCall& c) { return Renames(c, target / "Masks", backup / "Masks"); }))
            << "no merge of Masks into the older Masks";
        EXPECT_TRUE(made([&](const MutationCall& c) { return c.kind == Mutation::Remove && fs::path(c.path) == target / "Masks"; }))
            << "no removal of the emptied Masks";
        EXPECT_TRUE(made([&](const MutationCall& c) { return Renames(c, target / "shapes", area / "aside"); }))
            << "no replaced file moved aside";
        EXPECT_TRUE(made([&](const MutationCall& c) { return Renames(c, target, area / "aside"); }))
            << "no earlier receipt moved aside";
    } else {
        EXPECT_TRUE(made([&](const MutationCall& c) { return c.kind == Mutation::MakeFolder && fs::path(c.path) == backup; }))
            << "the backup folder was not made";
    }

    const long calls = whole_.mutations;
    std::map<std::string, int> states;
    for (long point = 1; point <= calls; ++point) {
        SCOPED_TRACE("killed at " + Described(point, whole_.calls[point - 1]) + ", of " + std::to_string(calls));
        RestoreTar();
        OldInstallation();
        ChildRunOptions options;
        options.kill = CallPoint{Mutation::Any, point};
        const ChildRunOutcome killed = Run(options);
        ASSERT_TRUE(killed.killedAtPoint) << killed.Describe();
        ExpectOldNewOrJournalled(states);
        ExpectTheNextRunCompletes();
        if (HasFailure()) break;
    }
    EXPECT_GT(states["part-way, journalled"], 0) << "no kill point fell inside the commit";
    std::printf("killed at each of %ld disk-changing calls; the drive then was%s\n", calls, Told(states).c_str());
}

INSTANTIATE_TEST_SUITE_P(OldInstallations, KilledAtEveryCall, testing::Values(EveryKindOfStep(), NoBackupYet()),
                         testing_support::NamedByLabel());

// A commit whose steps fail, as a disk that gives way for a moment makes them; over the old
// installation whose commit takes every kind of step, unless a case says otherwise.
class FailedCommit : public WholeRunFaults {
protected:
    void SetUp() override
    {
        FaultRun::SetUp();
        RunOnceWhole(Shape());
        steps_ = CommitSteps();
        ASSERT_GT(steps_.size(), 5U) << "the commit takes more steps than this";
    }

    virtual OldInstallationShape Shape() const { return EveryKindOfStep().shape; }

    // A run whose calls `failing` fail, traced.
    ChildRunOutcome RunFailing(std::vector<long> failing, std::optional<long> kill = std::nullopt)
    {
        RestoreTar();
        OldInstallation();
        ChildRunOptions options;
        options.traceCalls = true;
        for (const long point : failing) options.fail.push_back(CallPoint{Mutation::Any, point});
        if (kill) options.kill = CallPoint{Mutation::Any, *kill};
        return Run(options);
    }

    // The first rename of `run` after its call `after`: where an undo begins to bring entries back.
    static long FirstRenameAfter(const ChildRunOutcome& run, long after)
    {
        for (std::size_t i = static_cast<std::size_t>(after); i < run.calls.size(); ++i) {
            if (run.calls[i].kind == Mutation::Rename) return static_cast<long>(i + 1);
        }
        return 0;
    }

    std::vector<long> steps_;
};

class FailedCommitOf : public FailedCommit, public testing::WithParamInterface<OldInstallationShapeCase> {
protected:
    OldInstallationShape Shape() const override { return GetParam().shape; }
};

// Each step of the commit failing in turn: every step before it is undone (the backup folder that
// the commit made removed again), and the drive is exactly as it was, the private folder gone; the
// box names the entry and says nothing changed.
TEST_P(FailedCommitOf, AStepThatFailsUndoesEveryStepBeforeItAndTheDriveIsAsItWas)
{
    for (const long step : steps_) {
        SCOPED_TRACE("failing " + Described(step, whole_.calls[step - 1]));
        const ChildRunOutcome run = RunFailing({step});
        ASSERT_TRUE(run.finished) << run.Describe();
        ASSERT_FALSE(run.boxes.empty());
        const std::string& box = run.boxes.back();
        EXPECT_TRUE(box.starts_with(faults::ReceiptNotRemoved + "\n") || box.starts_with(faults::NotMoved + "\n") ||
                    box.starts_with(faults::NotPlaced + "\n"))
            << box;
        EXPECT_TRUE(box.ends_with("\nNothing was changed.")) << box;
        EXPECT_TRUE(DriveIsOld()) << "the drive after the undo:" << faults::Differences(old_, DriveWithoutThePrivateFolder());
        ExpectNothingLostNothingOutside();
        if (HasFailure()) break;
    }
}

INSTANTIATE_TEST_SUITE_P(OldInstallations, FailedCommitOf, testing::Values(EveryKindOfStep(), NoBackupYet()),
                         testing_support::NamedByLabel());

// The commit's last step (the receipt's rename) fails, so that the undo takes back every step; the
// run is killed at each call of that undo. The drive is the old installation, or part-way with the
// journal, and the undo mark once it was made; the next run undoes the rest (or, killed before the
// mark, finishes the commit), then installs. The kills end one call after the journal's removal:
// what follows removes what is then a stage, call by call as KilledAtEveryCall kills it.
TEST_F(FailedCommit, KilledAtEveryCallOfTheUndoTheNextRunUndoesTheRestAndInstalls)
{
    const long last = steps_.back();
    const ChildRunOutcome undone = RunFailing({last});
    ASSERT_TRUE(undone.finished) << undone.Describe();
    ASSERT_TRUE(DriveIsOld()) << faults::Differences(old_, DriveWithoutThePrivateFolder());
    ASSERT_GT(FirstRenameAfter(undone, last), last) << "the undo renames nothing back";
    const fs::path mark = D().Host(faults::PrivateFolder) / "undo";
    const auto marking = std::find_if(undone.calls.begin(), undone.calls.end(),
                                      [&](const MutationCall& call) { return fs::path(call.path) == mark; });
    ASSERT_NE(marking, undone.calls.end()) << "the undo made no mark";
    const long marked = static_cast<long>(marking - undone.calls.begin()) + 1;
    const fs::path journal = D().Host(faults::PrivateFolder) / "journal";
    const auto removing = std::find_if(marking, undone.calls.end(), [&](const MutationCall& call) {
        return call.kind == Mutation::Unlink && fs::path(call.path) == journal;
    });
    ASSERT_NE(removing, undone.calls.end()) << "the undone run leaves its journal";
    const long end = std::min(static_cast<long>(removing - undone.calls.begin()) + 2, undone.mutations);

    std::map<std::string, int> states;
    for (long point = last + 1; point <= end; ++point) {
        SCOPED_TRACE("failing " + Described(last, whole_.calls[last - 1]) + ", killed at " +
                     Described(point, undone.calls[point - 1]));
        const ChildRunOutcome killed = RunFailing({last}, point);
        ASSERT_TRUE(killed.killedAtPoint) << killed.Describe();
        const Tree now = DriveWithoutThePrivateFolder();
        if (now == old_) {
            ++states["old"];
        } else {
            ++states[point > marked ? "part-way, journalled, being undone" : "part-way, journalled, not marked yet"];
            ExpectPartWayAndJournalled(now);
            EXPECT_EQ(fs::exists(mark), point > marked) << "the undo mark";
        }
        ExpectNothingLostNothingOutside();
        ExpectTheNextRunCompletes();
        if (HasFailure()) break;
    }
    EXPECT_GT(states["part-way, journalled, being undone"], 0) << "no kill point fell inside the undo";
    std::printf("killed at each of the %ld calls of the undo after the failed step, through the journal's removal; the "
                "drive then was%s\n", end - last, Told(states).c_str());
}

// The undo fails too, at its first rename back: the run ends unfinished, keeps its private folder
// with the journal and the undo mark, and says so; the next run undoes the rest, then installs.
TEST_F(FailedCommit, AnUndoThatFailsTooIsUndoneByTheNextRun)
{
    const long last = steps_.back();
    const ChildRunOutcome undone = RunFailing({last});
    const long firstBack = FirstRenameAfter(undone, last);
    ASSERT_GT(firstBack, last) << "the undo renames nothing back";

    const ChildRunOutcome stopped = RunFailing({last, firstBack});
    ASSERT_TRUE(stopped.finished) << stopped.Describe();
    ASSERT_FALSE(stopped.boxes.empty());
    const std::string& box = stopped.boxes.back();
    EXPECT_TRUE(box.starts_with(faults::NotPlaced + "\n")) << box;
    EXPECT_NE(box.find("\nWhat was already changed could not all be undone: "), std::string::npos) << box;
    EXPECT_TRUE(box.ends_with("Start the setup again: it finishes or undoes the installation first.")) << box;
    EXPECT_TRUE(fs::exists(D().Host(faults::PrivateFolder) / "undo")) << "the undo left no mark";
    ExpectPartWayAndJournalled(DriveWithoutThePrivateFolder());
    ExpectNothingLostNothingOutside();
    ExpectTheNextRunCompletes();
}

// Killed, with tar, while tar extracts: at its n-th 512-byte record (a checkpoint of GNU tar). Tar
// unpacks in the private folder before anything of the user's moves: the drive is exactly as it
// was but for that folder, which the next run takes away.
class KilledDuringExtraction : public FaultRun, public testing::WithParamInterface<int> {};

TEST_P(KilledDuringExtraction, TheDriveIsAsItWasAndASecondRunCompletes)
{
    const Tree before = faults::SnapshotExcept(D().Root(), {});
    // $PPID is the setup, $$ tar itself once the shell has handed over to it.
    TarScript("exec \"$REAL_TAR\" \"$@\" --record-size=512 --checkpoint=" + std::to_string(GetParam()) +
              " --checkpoint-action=\"exec=kill -KILL $PPID $$\"");
    const ChildRunOutcome killed = Run();
    ASSERT_EQ(killed.signal, SIGKILL) << killed.Describe();
    const Tree after = faults::SnapshotExcept(D().Root(), {faults::PrivateFolder});
    EXPECT_TRUE(after == before) << "drive D: after the kill:" << faults::Differences(before, after);
    EXPECT_TRUE(fs::is_directory(D().Host(faults::PrivateFolder))) << "tar was killed before it unpacked in private";
    ExpectASecondRunCompletes();
}

INSTANTIATE_TEST_SUITE_P(Records, KilledDuringExtraction, testing::Values(2, 4, 9, 2000, 6000),
                         [](const testing::TestParamInfo<int>& item) { return "record" + std::to_string(item.param); });

// A file-size limit where the disk fills: the setup's own copy of the archive, or tar's extraction.
// Both happen in the private folder, before anything of the user's moves: the pack is refused, the
// box says why, and the drive is exactly as it was.
struct DiskFullCase {
    const char* label;
    std::optional<rlim_t> setupLimit;  // bytes, for the setup (and tar, which inherits it)
    std::optional<int> tarLimit;       // 512-byte blocks, for tar alone
    const char* why;                   // the box's line between the archive and "Nothing was changed."
};

constexpr const char* CopyTooLarge =
    "It could not be copied into the target: The file size exceeds the limit allowed and cannot be saved (error 223).";
// GNU tar's code for a member it could not write whole.
constexpr const char* TarEndedWith2 = "Tar ended with exit code 2.";

class DiskFull : public FaultRun, public testing::WithParamInterface<DiskFullCase> {};

TEST_P(DiskFull, NothingIsLostAndASecondRunCompletes)
{
    const DiskFullCase& c = GetParam();
    if (c.tarLimit) TarScript("trap '' XFSZ\nulimit -f " + std::to_string(*c.tarLimit) + "\nexec \"$REAL_TAR\" \"$@\"");
    const Tree before = faults::SnapshotExcept(D().Root(), {});
    ChildRunOptions options;
    options.fileSizeLimit = c.setupLimit;
    const ChildRunOutcome full = Run(options);
    ASSERT_TRUE(full.finished) << full.Describe();
    EXPECT_EQ(full.boxes,
              (std::vector<std::string>{"Error extracting Tar file: pack.tar\n" + std::string(c.why) + "\nNothing was changed."}));
    const Tree after = faults::SnapshotExcept(D().Root(), {});
    EXPECT_TRUE(after == before) << "drive D: after the refusal:" << faults::Differences(before, after);
    ExpectASecondRunCompletes();
}

INSTANTIATE_TEST_SUITE_P(
    Limits, DiskFull,
    testing::Values(DiskFullCase{"copyGetsNothing", 0, std::nullopt, CopyTooLarge},
                    DiskFullCase{"copyStopsAfter4KiB", 4096, std::nullopt, CopyTooLarge},
                    DiskFullCase{"copyStopsHalfWay", 3 << 19, std::nullopt, CopyTooLarge},
                    DiskFullCase{"extractionGetsNothing", std::nullopt, 0, TarEndedWith2},
                    DiskFullCase{"extractionStopsAfterOneBlock", std::nullopt, 1, TarEndedWith2},
                    DiskFullCase{"extractionStopsInTheLargeDesign", std::nullopt, 2048, TarEndedWith2}),
    testing_support::NamedByLabel());

// A volume that takes few more files and folders, whatever its free bytes (a tmpfs of few inodes,
// as a card formatted for few files is): the pack is refused for room, with nothing changed. The
// folder Mervadex of drive D: is the volume; the run sees it in a mount namespace of its own.
TEST_F(FaultRun, AVolumeShortOfFilesAndFoldersRefusesThePackWithNothingChanged)
{
    // The old installation takes 14 inodes with the volume's root, the private folder, its stage
    // folder and the archive's copy 3 more; the pack's 15 members would not fit in what is left.
    constexpr int Inodes = 24;
    const auto told = testing_support::InOwnFileSystem(
        D().Host("Mervadex"), "tmpfs", 0, ("size=32m,nr_inodes=" + std::to_string(Inodes)).c_str(), [&] {
            OldInstallation();
            const Tree before = faults::SnapshotExcept(D().Root(), {});
            const ChildRunOutcome run = Run();
            const Tree after = faults::SnapshotExcept(D().Root(), {});
            std::string report = run.finished ? "finished" : run.Describe();
            for (const std::string& box : run.boxes) report += "\n[" + box + "]";
            return report + "\n" + (after == before ? std::string("unchanged") : "changed:" + faults::Differences(before, after));
        });
    if (!told) GTEST_SKIP() << "this host lets a test mount no file system of its own (Linux needs the right to mount)";
    const std::regex refused("finished\n\\[There is not enough room on drive D: for the pack's files: it needs [0-9]+ more "
                             "files and folders there, and the drive takes only [0-9]+ more, whatever space is free\\. "
                             "Remove files you no longer need from the drive, then start the setup again\\.\n"
                             "Nothing was changed\\.\\]\nunchanged");
    EXPECT_TRUE(std::regex_match(*told, refused)) << *told;
}

// Files of the target or the backup folder that another process holds open or that are read-only.
struct ObstacleCase {
    const char* label;
    std::string path;  // relative to the drive
    bool hold;         // held open, else made read-only
};

class Obstacle : public FaultRun, public testing::WithParamInterface<ObstacleCase> {};

TEST_P(Obstacle, NothingIsLost)
{
    const ObstacleCase& c = GetParam();
    const fs::path path = D().Host(c.path);
    std::optional<testing_support::FileHolder> holder;
    if (c.hold) {
        holder.emplace(path);
    } else {
        fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    }
    const ChildRunOutcome run = Run();
    ASSERT_TRUE(run.finished) << run.Describe();
    ASSERT_FALSE(run.boxes.empty());
    EXPECT_TRUE(run.boxes.back() == faults::Finished || run.boxes.back().starts_with(faults::NotMoved + "\n"))
        << run.Describe();
    ExpectNothingLostNothingOutside();
}

INSTANTIATE_TEST_SUITE_P(
    HeldOrReadOnly, Obstacle,
    testing::Values(ObstacleCase{"heldJpegInTarget", faults::Library + "/old.jpg", true},
                    ObstacleCase{"heldMasksFileInTarget", faults::Library + "/Masks/square.png", true},
                    ObstacleCase{"heldJpegInBackup", faults::LibraryBackup + "/old.jpg", true},
                    ObstacleCase{"readOnlyJpegInTarget", faults::Library + "/old.jpg", false},
                    ObstacleCase{"readOnlyMasksFileInTarget", faults::Library + "/Masks/fine/star.png", false},
                    ObstacleCase{"readOnlyMasksFolderInTarget", faults::Library + "/Masks", false},
                    ObstacleCase{"readOnlyTargetFolder", faults::Library, false},
                    ObstacleCase{"readOnlyJpegInBackup", faults::LibraryBackup + "/old.jpg", false},
                    ObstacleCase{"readOnlyBackupFolder", faults::LibraryBackup, false}),
    testing_support::NamedByLabel());

// An earlier backup holds a read-only "Masks" folder, which the new one must merge into.
TEST_F(FaultRun, AReadOnlyMasksFolderInTheBackupLosesNothing)
{
    fixtures::Write(Backup(), {fixtures::File("Masks/square.png", "older square mask")});
    fs::permissions(Backup() / "Masks", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    RememberOutside();
    const ChildRunOutcome run = Run();
    ASSERT_TRUE(run.finished) << run.Describe();
    ExpectNothingLostNothingOutside();
}

// How a run with a tar of a case ends: installed, or the pack refused with nothing changed: a tar
// that cannot start before anything is made, one that fails as it unpacks in the private folder,
// before anything of the user's moves.
enum class TarOutcome { Installed, CannotStart, FailsInPrivate };

// A tar that is missing or no program, fails, hangs a while, or floods its output.
struct TarCase {
    const char* label;
    std::optional<std::string> file;  // bin/tar's content; no value: no tar at all
    TarOutcome outcome;
    const char* why = "";  // for FailsInPrivate, the box's line between the archive and "Nothing was changed."
};

using faults::TarScriptText;

class TarFault : public FaultRun, public testing::WithParamInterface<TarCase> {};

TEST_P(TarFault, NothingIsLostAndTheRunEnds)
{
    const TarCase& c = GetParam();
    if (c.file) {
        TarFile(*c.file);
    } else {
        RemoveTar();
    }
    const Tree before = faults::SnapshotExcept(D().Root(), {});
    const auto started = std::chrono::steady_clock::now();
    const ChildRunOutcome run = Run();
    ASSERT_TRUE(run.finished) << run.Describe();
    switch (c.outcome) {
    case TarOutcome::Installed: ExpectInstalled(run); break;
    case TarOutcome::FailsInPrivate: {
        EXPECT_EQ(run.boxes,
                  (std::vector<std::string>{"Error extracting Tar file: pack.tar\n" + std::string(c.why) + "\nNothing was changed."}));
        const Tree after = faults::SnapshotExcept(D().Root(), {});
        EXPECT_TRUE(after == before) << "drive D: after the refusal:" << faults::Differences(before, after);
        break;
    }
    case TarOutcome::CannotStart:
        ASSERT_EQ(run.boxes.size(), 1U) << run.Describe();
        EXPECT_TRUE(run.boxes[0].starts_with("Error extracting Tar file: pack.tar\nS:\\setup\\bin\\tar cannot be started: "))
            << run.boxes[0];
        EXPECT_TRUE(run.boxes[0].ends_with("\nNothing was changed.")) << run.boxes[0];
        EXPECT_EQ(faults::SnapshotExcept(D().Root(), {}), before) << "nothing is touched for a tar that cannot start";
        break;
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(100));
    ExpectNothingLostNothingOutside();
}

INSTANTIATE_TEST_SUITE_P(
    Programs, TarFault,
    testing::Values(TarCase{"missing", std::nullopt, TarOutcome::CannotStart},
                    TarCase{"noProgram", "neither a program nor a script\n", TarOutcome::CannotStart},
                    TarCase{"scriptWithoutItsShell", "#!/no/such/shell\nexit 0\n", TarOutcome::CannotStart},
                    TarCase{"failsAtOnce", TarScriptText("exit 2"), TarOutcome::FailsInPrivate, TarEndedWith2},
                    TarCase{"hangsThenFails", TarScriptText("sleep 3\nexit 1"), TarOutcome::FailsInPrivate,
                            "Tar ended with exit code 1."},
                    TarCase{"hangsThenWorks", TarScriptText("sleep 3\nexec \"$REAL_TAR\" \"$@\""), TarOutcome::Installed},
                    TarCase{"floodsItsOutput",
                            TarScriptText("head -c 8000000 /dev/zero\n"
                                   "head -c 8000000 /dev/zero >&2\n"
                                   "exec \"$REAL_TAR\" \"$@\""),
                            TarOutcome::Installed},
                    TarCase{"floodsItsOutputAndFails", TarScriptText("head -c 8000000 /dev/zero\nexit 2"),
                            TarOutcome::FailsInPrivate, TarEndedWith2},
                    // bsdtar's code for a member it could not write, GNU tar's for "some files differ":
                    // whatever it unpacked stays in the private folder, and goes with it.
                    TarCase{"unpacksAllThenEndsWith1", TarScriptText("\"$REAL_TAR\" \"$@\"\nexit 1"),
                            TarOutcome::FailsInPrivate, "Tar ended with exit code 1."},
                    // The setup holds its target's lock for the whole run, tar's time included; tar
                    // runs in <target>/.tamborels-unpacking/1/.
                    TarCase{"findsTheTargetLocked",
                            TarScriptText("if flock --nonblock ../.. true; then exit 3; fi\nexec \"$REAL_TAR\" \"$@\""),
                            TarOutcome::Installed}),
    testing_support::NamedByLabel());

}  // namespace
