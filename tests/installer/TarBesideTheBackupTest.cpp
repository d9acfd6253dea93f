// The first archive's tar unpacks while the backup moves the old content: each of them failing, and a close request
// in the middle, end the run as they would one after the other, with no tar left and no unpacking folder.
#include "InstallationRunFixture.h"
#include "TarGate.h"

#include "ParamLabel.h"
#include "Processes.h"

#include "win32/FaultSeam.h"
#include "win32/LastError.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <regex>
#include <string>
#include <vector>

namespace {

using namespace installer_testing;
using namespace std::chrono_literals;
using testing_support::PrintTo;

const std::string LibraryText = "D:\\Mervadex\\Library\\Tamborels\\";
const std::string BackupText = "D:\\Mervadex\\Library\\Tamborels_OLD\\";
const std::string CoverRetry = LibraryText + "cover.jpg is in use by another program (32): retrying";

// The library folder's run, logged, with one pack whose tar is gated_tar.
class TarBesideTheBackup : public InstallationRun {
protected:
    TarBesideTheBackup()
    {
        fs::create_directories(D().Host(Library));
        Setup("setup", false).AddArchive("pack.tar", fixtures::Pack("A"));
        TarGate::PlaceAsTar(S().Host("setup/bin"));
        KeepLog();
    }
    ~TarBesideTheBackup() override { win32::FailNextCalls(win32::FileService::Move, 0, win32::ErrorSuccess); }

    // The log's lines, the space that this machine's drive has left in words of its own.
    Texts Logged() const
    {
        Texts lines = LogLines();
        const std::regex space(R"(The pack needs \d+ bytes on drive D:, and \d+ are free to this user)");
        for (std::string& line : lines) {
            if (std::regex_match(line, space)) line = "The pack needs … on drive D:";
        }
        return lines;
    }

    // The lines every run of this pack logs before its backup.
    static Texts Beginning()
    {
        return {"Target folder: " + LibraryText + " (the designs only)", "Backup folder: " + BackupText,
                "Archives in S:\\setup\\: pack.tar", "The pack needs … on drive D:"};
    }

    static Texts Joined(Texts first, const Texts& second)
    {
        first.insert(first.end(), second.begin(), second.end());
        return first;
    }

    TarGate gate_;
};

// tar fails while the backup waits for a cover that another program holds: the backup completes, and
// then the archive is reported, in the words and places of a tar that failed after it.
TEST_F(TarBesideTheBackup, ATarThatFailsWhileTheBackupRunsIsReportedAfterTheBackup)
{
    OldInstallation(Library, {File("cover.jpg", "old cover")});
    win32::FailNextCalls(win32::FileService::Move, 3, win32::ErrorSharingViolation);
    bool endedWhileTheCoverWaited = false;
    WhileServed([&] {
        if (!gate_.Started() || gate_.Opened()) return;
        gate_.Open(2);
        endedWhileTheCoverWaited = gate_.EndsWithin(10s) && fs::exists(D().Host(Library + "/cover.jpg"));
    });

    EXPECT_EQ(Run(), (Texts{LibraryBackupText, "Error extracting Tar file: pack.tar", Finished}));

    EXPECT_TRUE(endedWhileTheCoverWaited) << "tar ran, and ended, while the backup still waited for the cover";
    EXPECT_EQ(Logged(), Joined(Beginning(), {CoverRetry, CoverRetry, CoverRetry, "Backed up 1 of 1 JPEG files to " + BackupText,
                                             "Message: " + LibraryBackupText,
                                             "Archive pack.tar: not installed, tar ended with exit code 2",
                                             "Message: Error extracting Tar file: pack.tar", "Message: " + Finished,
                                             "Exit code 4: some archives could not be installed; the others were"}));
    EXPECT_EQ(DriveD(), Merge(Under(LibraryBackup, {{"cover.jpg", "old cover"}}), {{Library, "<empty folder>"}}));
}

// The backup leaves old content in the target while tar runs: tar is ended, its folder goes, nothing
// is placed, and the run ends as a backup that failed ends it.
TEST_F(TarBesideTheBackup, ABackupThatLeavesOldContentEndsTheStartedTarAndPlacesNothing)
{
    OldInstallation(Library, Join(OldJpegFiles, OldMasks));
    // No move succeeds, and none is waited for; the backup pauses a second before Masks, while tar starts.
    win32::FailNextCalls(win32::FileService::Move, 1000, win32::ErrorWriteProtect);

    const Texts boxes = Run();

    ASSERT_EQ(boxes.size(), 1u);
    const std::string message = "Old Tamborels could not be moved to " + BackupText;
    ASSERT_TRUE(boxes[0].starts_with(message + "\n")) << boxes[0];
    EXPECT_TRUE(gate_.Started()) << "tar had started before the backup ended";
    EXPECT_EQ(testing_support::ChildProcessesNamed(TarGate::TarName), 0) << "tar, never let go, was ended";
    EXPECT_EQ(Logged(), Joined(Beginning(), {"Backed up 0 of 2 JPEG files to " + BackupText,
                                             "Could not back up the folder Masks to " + BackupText, "Message: " + message,
                                             boxes[0].substr(message.size() + 1),
                                             "Exit code 3: the target was not ready (old content not backed up, the "
                                             "target folder could not be locked, or the unpacking folder blocked); "
                                             "nothing installed"}));
    EXPECT_EQ(PlacedContents(D().Host(Library)), AsFiles(Join(OldJpegFiles, OldMasks))) << "nothing placed, nothing left";
}

// A program that holds the archive for a moment as the run would copy it ahead of the backup: the
// run does not wait for it there, and begins the archive's turn afresh after the backup, where it
// waits for the holder and the log tells of it.
TEST_F(InstallationRun, AnArchiveHeldAsTheBackupBeginsIsWaitedForInItsTurnAfterTheBackup)
{
    OldInstallation(Library, {File("cover.jpg", "old cover")});
    Setup().AddArchive("pack.tar", fixtures::Pack("A"));
    KeepLog();
    // The copy ahead fails once, and the copy in the archive's turn once more before it succeeds.
    win32::FailNextCalls(win32::FileService::Copy, 2, win32::ErrorSharingViolation);

    const Texts boxes = Run();
    win32::FailNextCalls(win32::FileService::Copy, 0, win32::ErrorSuccess);

    EXPECT_EQ(boxes, (Texts{LibraryBackupText, Finished}));
    Texts logged = LogLines();
    ASSERT_GE(logged.size(), 4u);
    logged.erase(logged.begin(), logged.begin() + 4);  // the target, the backup folder, the archives, the space
    EXPECT_EQ(logged, (Texts{"Backed up 1 of 1 JPEG files to " + BackupText, "Message: " + LibraryBackupText,
                             "S:\\setup\\pack.tar is in use by another program (32): retrying",
                             "Archive pack.tar: installed", "Message: " + Finished, "Exit code 0: installed"}));
    EXPECT_EQ(DriveD(), Merge(Under(Library, fixtures::LibraryContent("A")),
                              Under(LibraryBackup, {{"cover.jpg", "old cover"}})));
}

// A close request while tar runs and the backup waits for a held cover: the run goes on as it
// would, and ends as the request and its answer say, with no tar left behind.
struct CloseCase {
    const char* label;
    std::function<void()> close;
    vcl::headless::BoxAnswer answer;
    std::string box;  // the box that the request shows
    SetupExitCode ending;
};

class CloseRequest : public TarBesideTheBackup, public testing::WithParamInterface<CloseCase> {};

TEST_P(CloseRequest, WhileTarAndTheBackupRunEndsTheRunAsBeforeWithNoTarLeft)
{
    const CloseCase& c = GetParam();
    OldInstallation(Library, {File("cover.jpg", "old cover")});
    win32::FailNextCalls(win32::FileService::Move, 3, win32::ErrorSharingViolation);
    AnswerFirst({c.answer});
    bool closedWhileTheCoverWaited = false;
    WhileServed([&] {
        if (!gate_.Started() || gate_.Opened()) return;
        closedWhileTheCoverWaited = fs::exists(D().Host(Library + "/cover.jpg"));
        c.close();
        gate_.Open(0);
    });

    // gated_tar unpacks nothing: its archive is reported as one without the pack's folder.
    EXPECT_EQ(Run(), (Texts{c.box, LibraryBackupText, "Error extracting Tar file: pack.tar", Finished}));

    EXPECT_TRUE(closedWhileTheCoverWaited);
    EXPECT_EQ(Report.Ending(), c.ending);
    EXPECT_EQ(testing_support::ChildProcessesNamed(TarGate::TarName), 0);
    const Texts logged = Logged();
    ASSERT_FALSE(logged.empty());
    EXPECT_EQ(logged.back(), "Exit code " + std::to_string(static_cast<int>(ExitCodeAsSeen(c.ending))) + ": " +
                                 MeaningOf(c.ending));
    EXPECT_EQ(DriveD(), Merge(Under(LibraryBackup, {{"cover.jpg", "old cover"}}), {{Library, "<empty folder>"}}));
}

INSTANTIATE_TEST_SUITE_P(
    Windows, CloseRequest,
    testing::Values(CloseCase{"progressWindow", [] { fInstalling->Close(); }, BoxAnswer::Press(mrOk),
                              "Please, wait while installing...", SetupExitCode::ArchivesFailed},
                    CloseCase{"mainWindowYes", [] { FMain->Close(); }, BoxAnswer::Press(mrYes), "Exit Installation?",
                              SetupExitCode::Cancelled},
                    CloseCase{"mainWindowNo", [] { FMain->Close(); }, BoxAnswer::Press(mrNo), "Exit Installation?",
                              SetupExitCode::ArchivesFailed}),
    testing_support::NamedByLabel());

}  // namespace
