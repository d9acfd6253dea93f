// The installation run under faults: killed anywhere, the disk full, files held or read-only, a tar that fails or hangs; no old file is lost and nothing outside changes.
#include "FaultDrive.h"
#include "FileHolder.h"
#include "ParamLabel.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

namespace {

namespace fs = std::filesystem;
using faults::ChildRunOptions;
using faults::ChildRunOutcome;
using faults::CallPoint;
using faults::Mutation;
using testing_support::PrintTo;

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

// Killed at points spread evenly over every disk-changing call the run makes: the backup, the
// archive copy (a copy cut short), the start of tar, the placing, the clean-up, the archive removal.
TEST_F(FaultRun, KilledAtPointsSpreadOverTheRunASecondRunCompletes)
{
    const ChildRunOutcome whole = Run();
    ASSERT_TRUE(whole.finished) << whole.Describe();
    const long calls = whole.mutations;
    ASSERT_GT(calls, 10) << "the run changes the disk in more steps than this";
    std::vector<long> points;
    constexpr long Spread = 20;
    for (long i = 0; i < Spread; ++i) points.push_back(1 + i * (calls - 1) / (Spread - 1));
    points.erase(std::unique(points.begin(), points.end()), points.end());

    long survived = 0;
    for (const long point : points) {
        SCOPED_TRACE("killed at disk-changing call " + std::to_string(point) + " of " + std::to_string(calls));
        RestoreTar();
        OldInstallation();
        ChildRunOptions options;
        options.kill = CallPoint{Mutation::Any, point};
        const ChildRunOutcome killed = Run(options);
        ASSERT_TRUE(killed.killedAtPoint) << killed.Describe();
        ExpectASecondRunCompletes();
        if (!HasFailure()) ++survived;
    }
    RecordProperty("KillPointsSurvived", static_cast<int>(survived));
    std::printf("kill points survived: %ld of %zu (over %ld disk-changing calls)\n", survived, points.size(), calls);
}

// Killed, with tar, while tar extracts: at its n-th 512-byte record (a checkpoint of GNU tar).
class KilledDuringExtraction : public FaultRun, public testing::WithParamInterface<int> {};

TEST_P(KilledDuringExtraction, ASecondRunCompletes)
{
    // $PPID is the setup, $$ tar itself once the shell has handed over to it.
    TarScript("exec \"$REAL_TAR\" \"$@\" --record-size=512 --checkpoint=" + std::to_string(GetParam()) +
              " --checkpoint-action=\"exec=kill -KILL $PPID $$\"");
    const ChildRunOutcome killed = Run();
    ASSERT_EQ(killed.signal, SIGKILL) << killed.Describe();
    ExpectASecondRunCompletes();
}

INSTANTIATE_TEST_SUITE_P(Records, KilledDuringExtraction, testing::Values(2, 4, 9, 2000, 6000),
                         [](const testing::TestParamInfo<int>& item) { return "record" + std::to_string(item.param); });

// A file-size limit where the disk fills: the setup's own copy of the archive, or tar's extraction.
struct DiskFullCase {
    const char* label;
    std::optional<rlim_t> setupLimit;  // bytes, for the setup (and tar, which inherits it)
    std::optional<int> tarLimit;       // 512-byte blocks, for tar alone
};

class DiskFull : public FaultRun, public testing::WithParamInterface<DiskFullCase> {};

TEST_P(DiskFull, NothingIsLostAndASecondRunCompletes)
{
    const DiskFullCase& c = GetParam();
    if (c.tarLimit) TarScript("trap '' XFSZ\nulimit -f " + std::to_string(*c.tarLimit) + "\nexec \"$REAL_TAR\" \"$@\"");
    ChildRunOptions options;
    options.fileSizeLimit = c.setupLimit;
    const ChildRunOutcome full = Run(options);
    ASSERT_TRUE(full.finished) << full.Describe();
    EXPECT_EQ(full.boxes, (std::vector<std::string>{faults::Copied, "Error extracting Tar file: pack.tar",
                                                   faults::Finished}))
        << full.Describe();
    ExpectASecondRunCompletes();
}

INSTANTIATE_TEST_SUITE_P(
    Limits, DiskFull,
    testing::Values(DiskFullCase{"copyGetsNothing", 0, std::nullopt},
                    DiskFullCase{"copyStopsAfter4KiB", 4096, std::nullopt},
                    DiskFullCase{"copyStopsHalfWay", 3 << 19, std::nullopt},
                    DiskFullCase{"extractionGetsNothing", std::nullopt, 0},
                    DiskFullCase{"extractionStopsAfterOneBlock", std::nullopt, 1},
                    DiskFullCase{"extractionStopsInTheLargeDesign", std::nullopt, 2048}),
    testing_support::NamedByLabel());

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

// How a run with a tar of a case ends: installed, the archive's extraction failed after the
// backup, or the pack refused before anything was touched, as a tar that cannot start is.
enum class TarOutcome { Installed, ExtractionFailed, Refused };

// A tar that is missing or no program, fails, hangs a while, or floods its output.
struct TarCase {
    const char* label;
    std::optional<std::string> file;  // bin/tar's content; no value: no tar at all
    TarOutcome outcome;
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
    const faults::Tree before = faults::SnapshotExcept(D().Root(), {});
    const auto started = std::chrono::steady_clock::now();
    const ChildRunOutcome run = Run();
    ASSERT_TRUE(run.finished) << run.Describe();
    switch (c.outcome) {
    case TarOutcome::Installed: ExpectInstalled(run); break;
    case TarOutcome::ExtractionFailed:
        EXPECT_EQ(run.boxes,
                  (std::vector<std::string>{faults::Copied, "Error extracting Tar file: pack.tar", faults::Finished}));
        EXPECT_FALSE(fs::exists(Target() / "pack.tar"));
        EXPECT_FALSE(fs::exists(Target() / "A-only.jpg")) << "nothing of a failed tar's content is placed";
        break;
    case TarOutcome::Refused:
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
    testing::Values(TarCase{"missing", std::nullopt, TarOutcome::Refused},
                    TarCase{"noProgram", "neither a program nor a script\n", TarOutcome::Refused},
                    TarCase{"scriptWithoutItsShell", "#!/no/such/shell\nexit 0\n", TarOutcome::Refused},
                    TarCase{"failsAtOnce", TarScriptText("exit 2"), TarOutcome::ExtractionFailed},
                    TarCase{"hangsThenFails", TarScriptText("sleep 3\nexit 1"), TarOutcome::ExtractionFailed},
                    TarCase{"hangsThenWorks", TarScriptText("sleep 3\nexec \"$REAL_TAR\" \"$@\""), TarOutcome::Installed},
                    TarCase{"floodsItsOutput",
                            TarScriptText("head -c 8000000 /dev/zero\n"
                                   "head -c 8000000 /dev/zero >&2\n"
                                   "exec \"$REAL_TAR\" \"$@\""),
                            TarOutcome::Installed},
                    TarCase{"floodsItsOutputAndFails", TarScriptText("head -c 8000000 /dev/zero\nexit 2"),
                            TarOutcome::ExtractionFailed},
                    // bsdtar's code for a member it could not write, GNU tar's for "some files differ".
                    TarCase{"unpacksAllThenEndsWith1", TarScriptText("\"$REAL_TAR\" \"$@\"\nexit 1"),
                            TarOutcome::ExtractionFailed},
                    // The setup holds its target's lock for the whole run, tar's time included.
                    TarCase{"findsTheTargetLocked",
                            TarScriptText("if flock --nonblock .. true; then exit 3; fi\nexec \"$REAL_TAR\" \"$@\""),
                            TarOutcome::Installed}),
    testing_support::NamedByLabel());

}  // namespace
