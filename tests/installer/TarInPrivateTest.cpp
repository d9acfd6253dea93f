// tar unpacks the pack's copy in the private folder before anything of the user's moves: a tar that fails, and a
// close request while it runs, end the run with nothing changed and no tar left.
#include "InstallationRunFixture.h"
#include "TarGate.h"

#include "ParamLabel.h"
#include "Processes.h"

#include "win32/FaultSeam.h"
#include "win32/LastError.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// The library folder's run, logged, with one pack whose tar is gated_tar.
class TarInPrivate : public InstallationRun {
protected:
    TarInPrivate()
    {
        fs::create_directories(D().Host(Library));
        Setup("setup", false).AddArchive("pack.tar", fixtures::Pack("A"));
        TarGate::PlaceAsTar(S().Host("setup/bin"));
        KeepLog();
    }

    // The log's lines, the space that this machine's drive has left in words of its own; the files
    // and folders the pack takes, which only a volume that limits them tells, left out.
    Texts Logged() const
    {
        Texts lines = LogLines();
        const std::regex space(R"(The pack needs \d+ bytes on drive D:, and \d+ are free to this user)");
        const std::regex entries(R"(The pack needs \d+ files and folders on drive D:, and it takes \d+ more)");
        std::erase_if(lines, [&](const std::string& line) { return std::regex_match(line, entries); });
        for (std::string& line : lines) {
            if (std::regex_match(line, space)) line = "The pack needs … on drive D:";
        }
        return lines;
    }

    // The lines every run of this pack logs before tar's outcome.
    static Texts Beginning()
    {
        return {"Target folder: " + LibraryText + " (the designs only)", "Backup folder: " + BackupText,
                "Archives in S:\\setup\\: pack.tar", "The pack needs … on drive D:", "The pack needs … on drive D:"};
    }

    static Texts Joined(Texts first, const Texts& second)
    {
        first.insert(first.end(), second.begin(), second.end());
        return first;
    }

    TarGate gate_;
};

// tar fails on the pack's copy in the private folder: the archive is named with tar's exit code,
// and nothing of the user's has moved.
TEST_F(TarInPrivate, ATarThatFailsIsNamedAndNothingIsChanged)
{
    OldInstallation(Library, {File("cover.jpg", "old cover")});
    WhileServed([&] {
        if (gate_.Started() && !gate_.Opened()) gate_.Open(2);
    });
    const Files before = DriveD();

    EXPECT_EQ(Run(), (Texts{Refused("pack.tar", "Tar ended with exit code 2.")}));

    EXPECT_EQ(Report.Ending(), SetupExitCode::PackRefused);
    EXPECT_EQ(testing_support::ChildProcessesNamed(TarGate::TarName), 0);
    // A message of several lines takes a line of the log for each.
    EXPECT_EQ(Logged(), Joined(Beginning(), {"Archive pack.tar: refused before anything was touched, tar ended with exit code 2",
                                             "Message: Error extracting Tar file: pack.tar", "Tar ended with exit code 2.",
                                             "Nothing was changed.",
                                             "Exit code 7: " + std::string(MeaningOf(SetupExitCode::PackRefused))}));
    EXPECT_EQ(DriveD(), before);
}

// A program that holds the archive for a moment as the run copies it: the run waits for it, the log
// tells of it, and the pack installs.
TEST_F(InstallationRun, AnArchiveHeldAsTheRunCopiesItIsWaitedFor)
{
    OldInstallation(Library, {File("cover.jpg", "old cover")});
    Setup().AddArchive("pack.tar", fixtures::Pack("A"));
    KeepLog();
    win32::FailNextCalls(win32::FileService::Read, 2, win32::ErrorSharingViolation);

    const Texts boxes = Run();
    win32::FailNextCalls(win32::FileService::Read, 0, win32::ErrorSuccess);

    EXPECT_EQ(boxes, (Texts{LibraryBackupText, Finished}));
    const Texts logged = LogLines();
    EXPECT_EQ(std::count(logged.begin(), logged.end(), "S:\\setup\\pack.tar is in use by another program (32): retrying"), 2)
        << testing::PrintToString(logged);
    EXPECT_EQ(DriveD(), Merge(Under(Library, fixtures::LibraryContent("A")),
                              Under(LibraryBackup, {{"cover.jpg", "old cover"}})));
}

// A close request while tar runs: the run goes on as it would, and ends as the request and its
// answer say, with nothing changed and no tar left behind.
struct CloseCase {
    const char* label;
    std::function<void()> close;
    vcl::headless::BoxAnswer answer;
    std::string box;  // the box that the request shows
    SetupExitCode ending;
};

class CloseRequest : public TarInPrivate, public testing::WithParamInterface<CloseCase> {};

TEST_P(CloseRequest, WhileTarRunsEndsTheRunAsBeforeWithNothingChangedAndNoTarLeft)
{
    const CloseCase& c = GetParam();
    OldInstallation(Library, {File("cover.jpg", "old cover")});
    AnswerFirst({c.answer});
    WhileServed([&] {
        if (!gate_.Started() || gate_.Opened()) return;
        c.close();
        gate_.Open(0);
    });
    const Files before = DriveD();

    // gated_tar unpacks nothing: what it left is not what the checks read.
    const Texts boxes = Run();
    ASSERT_EQ(boxes.size(), 2u) << testing::PrintToString(boxes);
    EXPECT_EQ(boxes[0], c.box);
    EXPECT_TRUE(IsRefusal({boxes[1]}, "pack.tar", "Tar did not unpack what the checks read: "));

    EXPECT_EQ(Report.Ending(), c.ending);
    EXPECT_EQ(testing_support::ChildProcessesNamed(TarGate::TarName), 0);
    const Texts logged = Logged();
    ASSERT_FALSE(logged.empty());
    EXPECT_EQ(logged.back(), "Exit code " + std::to_string(static_cast<int>(ExitCodeAsSeen(c.ending))) + ": " +
                                 MeaningOf(c.ending));
    EXPECT_EQ(DriveD(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, CloseRequest,
    testing::Values(CloseCase{"progressWindow", [] { fInstalling->Close(); }, BoxAnswer::Press(mrOk),
                              "Please, wait while installing...", SetupExitCode::PackRefused},
                    CloseCase{"mainWindowYes", [] { FMain->Close(); }, BoxAnswer::Press(mrYes), "Exit Installation?",
                              SetupExitCode::Cancelled},
                    CloseCase{"mainWindowNo", [] { FMain->Close(); }, BoxAnswer::Press(mrNo), "Exit Installation?",
                              SetupExitCode::PackRefused}),
    testing_support::NamedByLabel());

}  // namespace
