// tar unpacks the pack's copy in the private folder before anything of the user's moves: a tar that fails, and a
// close request while it runs, end the run with nothing changed and no tar left.
#include "InstallationRunFixture.h"
#include "TarGate.h"

#include "ParamLabel.h"
#include "Processes.h"
#include "SystemTar.h"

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

// The wait for tar fails while tar still runs (it waits at its gate): tar is ended before the run
// goes on, so that no tar is left writing in a private folder that the run removes.
TEST_F(TarInPrivate, AWaitForTarThatFailsEndsTarBeforeItsFolderGoes)
{
    OldInstallation(Library, {File("cover.jpg", "old cover")});
    win32::FailNextCalls(win32::FileService::WaitForProcess, 1, win32::ErrorInvalidHandle);
    const Files before = DriveD();

    EXPECT_TRUE(IsRefusal(Run(), "pack.tar", "How tar ended cannot be told: "));

    win32::FailNextCalls(win32::FileService::WaitForProcess, 0, win32::ErrorSuccess);
    EXPECT_EQ(Report.Ending(), SetupExitCode::PackRefused);
    EXPECT_EQ(testing_support::ChildProcessesNamed(TarGate::TarName), 0) << "tar runs on after its run has ended";
    EXPECT_FALSE(fs::exists(D().Host(Library + "/.tamborels-unpacking")));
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

// What tar left, changed while the setup waits for tar (after tar wrote it, before the setup holds it
// against the checks): the pack is refused with 7, the difference told, and nothing of the user's moves.
struct ChangedCase {
    const char* label;
    void (*change)(const fs::path& stage);  // the folder the archive was unpacked in
    std::string told;
};

class ChangedBeforeTheComparison : public TarInPrivate, public testing::WithParamInterface<ChangedCase> {};

TEST_P(ChangedBeforeTheComparison, RefusesThePackWithNothingChanged)
{
    OldInstallation(Library, Join(OldJpegFiles, OldMasks));
    gate_.UnpackWith(fixtures::SystemTar());
    const fs::path stage = D().Host(Library + "/.tamborels-unpacking/1");
    WhileServed([&] {
        if (!gate_.Started() || gate_.Opened()) return;
        GetParam().change(stage);
        gate_.Open(0);
    });
    const testing_support::TreeSnapshot before = Snapshot(D().Root());

    EXPECT_EQ(Run(), Texts{Refused("pack.tar", "Tar did not unpack what the checks read: " + GetParam().told + ".")});

    EXPECT_EQ(Report.Ending(), SetupExitCode::PackRefused);
    EXPECT_EQ(Snapshot(D().Root()), before);
}

const std::string StagedDesigns = "mx5300alfa\\services\\tamborels\\designs\\";

INSTANTIATE_TEST_SUITE_P(
    WhatTarLeft, ChangedBeforeTheComparison,
    testing::Values(
        ChangedCase{"aFileGone",
                    [](const fs::path& stage) { fs::remove(stage / "mx5300alfa/services/tamborels/designs/rose.jpg"); },
                    "tar did not leave " + StagedDesigns + "rose.jpg, which the archive holds"},
        ChangedCase{"aFolderGone", [](const fs::path& stage) { fs::remove_all(stage / "mx5300alfa/services/tamborels/Masks"); },
                    "tar did not leave mx5300alfa\\services\\tamborels\\Masks, which the archive holds"},
        ChangedCase{"aFileGrown",
                    [](const fs::path& stage) {
                        testing_support::WriteFile(stage / "mx5300alfa/services/tamborels/designs/rose.jpg", "A rose, grown");
                    },
                    "tar left " + StagedDesigns + "rose.jpg with 13 bytes, where the archive holds 6"},
        ChangedCase{"aFileAdded",
                    [](const fs::path& stage) { testing_support::WriteFile(stage / "mx5300alfa/extra.jpg", "not in the pack"); },
                    "tar left mx5300alfa\\extra.jpg, which no member of the archive names"},
        ChangedCase{"aFolderForAFile",
                    [](const fs::path& stage) {
                        const fs::path rose = stage / "mx5300alfa/services/tamborels/designs/rose.jpg";
                        fs::remove(rose);
                        fs::create_directory(rose);
                    },
                    "tar left " + StagedDesigns + "rose.jpg as a folder, which the archive does not hold there"}),
    testing_support::NamedByLabel());

// Every file that tar leaves is held to the checks: whichever of the pack's files goes before the
// comparison, the refusal names it.
TEST_F(TarInPrivate, AnyFileOfThePackGoneBeforeTheComparisonIsNamed)
{
    gate_.UnpackWith(fixtures::SystemTar());
    const fs::path stage = D().Host(Library + "/.tamborels-unpacking/1");
    for (const Entry& member : fixtures::Pack("A")) {
        SCOPED_TRACE(member.path);
        WhileServed([&, gone = false]() mutable {
            if (gone || !gate_.Started()) return;
            gone = fs::remove(stage / member.path);
            gate_.Open(0);
        });
        std::string named = member.path;
        std::replace(named.begin(), named.end(), '/', '\\');

        EXPECT_EQ(Run(), Texts{Refused("pack.tar", "Tar did not unpack what the checks read: tar did not leave " +
                                                       named + ", which the archive holds.")});
        gate_.Reset();
    }
}

// The archive beside the program replaced while tar unpacks its copy: what installs is what the
// checks read, and the receipt names that archive by its SHA-256, not the file that took its place.
TEST_F(TarInPrivate, AnArchiveReplacedAfterItWasCopiedInstallsAsTheChecksReadIt)
{
    gate_.UnpackWith(fixtures::SystemTar());
    const std::string checked = ReadFile(S().Host("setup/pack.tar"));
    fixtures::MakeArchive(S().Host("other.tar.part"), fixtures::Pack("B"));
    const std::string replacing = ReadFile(S().Host("other.tar.part"));
    ASSERT_NE(replacing, checked);
    SetupFolderChangesDuringTheRun();
    WhileServed([&] {
        if (!gate_.Started() || gate_.Opened()) return;
        fs::rename(S().Host("other.tar.part"), S().Host("setup/pack.tar"));
        gate_.Open(0);
    });

    EXPECT_EQ(Run(), Texts{Finished});

    EXPECT_EQ(ReadFile(S().Host("setup/pack.tar")), replacing) << "the archive was replaced while tar ran";
    EXPECT_EQ(DriveD(), Under(Library, fixtures::LibraryContent("A")));
    const Files receipts = ReceiptsOnD();
    ASSERT_EQ(receipts.size(), 1u);
    const std::string& receipt = receipts.begin()->second;
    EXPECT_NE(receipt.find("\n" + ArchiveLineStart(checked)), std::string::npos) << receipt;
    EXPECT_EQ(receipt.find(ArchiveLineStart(replacing)), std::string::npos) << receipt;
}

// The backup stops: an entry of the old content stays held, or its rename into the backup fails.
// No tar may still run, the start check's nor the unpacking's, when the user is told, and none after.
struct StoppedBackupCase {
    const char* label;
    win32::FileService service;
};

class StoppedBackup : public TarInPrivate, public testing::WithParamInterface<StoppedBackupCase> {};

TEST_P(StoppedBackup, IsToldOnlyOnceNoTarRuns)
{
    OldInstallation(Library, {File("cover.jpg", "old cover")});
    gate_.UnpackWith(fixtures::SystemTar());
    win32::FailNextCalls(GetParam().service, 1, win32::ErrorWriteProtect);
    // The box stays open a moment, while the windows are served: long enough to look at the tars.
    AnswerFirst({BoxAnswer::Press(mrOk).After(5)});
    std::optional<int> tarsWhileTold;
    WhileServed([&] {
        const auto& boxes = BoxesSoFar();
        if (!boxes.empty() && boxes.back().Text.starts_with("Old Tamborels could not be moved to ")) {
            if (!tarsWhileTold) tarsWhileTold = testing_support::ChildProcessesNamed(TarGate::TarName);
            return;
        }
        if (gate_.Started() && !gate_.Opened()) gate_.Open(0);
    });
    const Files before = DriveD();

    const Texts boxes = Run();

    win32::FailNextCalls(GetParam().service, 0, win32::ErrorSuccess);
    ASSERT_EQ(boxes.size(), 1u) << testing::PrintToString(boxes);
    EXPECT_TRUE(boxes[0].starts_with("Old Tamborels could not be moved to " + BackupText + "\n")) << boxes[0];
    EXPECT_EQ(Report.Ending(), SetupExitCode::BackupIncomplete);
    EXPECT_EQ(tarsWhileTold, 0) << "a tar ran while the user was told that the backup failed";
    EXPECT_EQ(testing_support::ChildProcessesNamed(TarGate::TarName), 0);
    EXPECT_EQ(DriveD(), before);
}

INSTANTIATE_TEST_SUITE_P(Backup, StoppedBackup,
                         testing::Values(StoppedBackupCase{"anEntryThatCannotMove", win32::FileService::MoveCheck},
                                         StoppedBackupCase{"aRenameThatFails", win32::FileService::Move}),
                         testing_support::NamedByLabel());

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
    // The request is made, and answered, while tar runs; tar is let go only when the windows are
    // served again, and its folder must still be there for it then.
    bool closed = false;
    bool folderKeptForTar = false;
    WhileServed([&] {
        if (!gate_.Started() || gate_.Opened()) return;
        if (!closed) {
            closed = true;
            c.close();
            return;
        }
        folderKeptForTar = fs::exists(D().Host(Library + "/.tamborels-unpacking/1/pack.tar"));
        gate_.Open(0);
    });
    const Files before = DriveD();

    // gated_tar unpacks nothing: what it left is not what the checks read.
    const Texts boxes = Run();
    ASSERT_EQ(boxes.size(), 2u) << testing::PrintToString(boxes);
    EXPECT_EQ(boxes[0], c.box);
    EXPECT_TRUE(IsRefusal({boxes[1]}, "pack.tar", "Tar did not unpack what the checks read: "));
    EXPECT_TRUE(folderKeptForTar) << "the folder tar unpacks in went while tar ran";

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
