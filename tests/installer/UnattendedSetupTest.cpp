// The setup started with switches, on the headless driver: exit codes, the install log, silent runs that never wait.
#include "UnattendedSetupFixture.h"

#include "InstallLog.h"

#include "DriveSeam.h"
#include "FileHolder.h"
#include "HostileTar.h"
#include "Links.h"
#include "ParamLabel.h"
#include "TemporaryFolderSeam.h"
#include "TreeSnapshot.h"
#if !defined(_WIN32)
#include "posix/ModesEnforced.h"
#include "posix/OwnFileSystem.h"
#endif

#include "vcl/ProgramStart.h"
#include "win32/CodePage.h"
#include "win32/FaultSeam.h"
#include "win32/HeldFiles.h"
#include "win32/LastError.h"

#include <gtest/gtest-spi.h>

#include <iterator>
#include <stdexcept>

namespace {

using namespace unattended_testing;

TEST_F(UnattendedSetup, AVerySilentRunInstallsWithNoWindowAndLogsEachStep)
{
    OldInstallation(Library, OldContent);
    AddPack("pack.tar", "A");
    const Texts words{"/VERYSILENT", LogSwitch};

    Started started = Start(words);

    EXPECT_EQ(started.exitCode, 0);
    EXPECT_EQ(started.boxes, Texts{}) << "no box may wait in a silent run";
    EXPECT_FALSE(started.mainWindowShown);
    EXPECT_FALSE(started.progressWindowShown);
    // The space the pack needs and the space free, before the copies and once the archives are read,
    // and its files and folders where the volume limits them: figures of this machine's drive.
    const std::regex space(R"(The pack needs \d+ bytes on drive D:, and \d+ are free to this user)");
    const std::regex entries(R"(The pack needs \d+ files and folders on drive D:, and it takes \d+ more)");
    Started told = started;
    std::erase_if(told.log, [&](const std::string& line) { return std::regex_match(line, entries); });
    for (std::string& line : told.log) {
        if (std::regex_match(line, space)) line = "The pack needs … on drive D:";
    }
    ExpectLog(told, words,
              {"Target folder: " + LibraryText + " (the designs only)", "Backup folder: " + LibraryBackupText,
               "Archives in S:\\setup\\: pack.tar", "The pack needs … on drive D:", "The pack needs … on drive D:",
               "Archive pack.tar: unpacked in " + LibraryText + ".tamborels-unpacking\\1\\ as the checks read it",
               "Backed up 2 JPEG files to " + LibraryBackupText, "Backed up the folder Masks to " + LibraryBackupText,
               "Message: Old Tamborels have been copied to " + LibraryBackupText,
               "The pack is in place in " + LibraryText, "Message: Installation finished!"},
              0, "installed");
    EXPECT_EQ(DriveD(), Merge(fixtures::Under(Library, fixtures::LibraryContent("A")),
                              fixtures::Under(Library + "_OLD", AsFiles(OldContent))));
}

// A silent run that cannot install everything: its exit code, and the log lines that say why.
struct FailedRunCase {
    const char* label;
    std::function<void(UnattendedSetup&)> prepare;
    Texts switches;
    int exitCode;
    std::string meaning;
    Texts logged;  // each the start of a line of the log
    bool needsLinks = false;
};

class SilentFailure : public UnattendedSetup, public testing::WithParamInterface<FailedRunCase> {
protected:
    ~SilentFailure() override
    {
        win32::ReportFreeSpace(std::nullopt);
        win32::ReportFreeFileEntries(std::nullopt);
        win32::FailNextCalls(win32::FileService::WaitForProcess, 0, win32::ErrorSuccess);
    }
};

// An archive `name` of the setup folder, which has its tar: rose.jpg and `designs` (each holding its
// own name) below the designs folder.
void PackWithDesigns(const UnattendedSetup& run, const std::string& name, const Texts& designs)
{
    if (!fs::exists(run.SetupFolder() / "bin")) fixtures::SetupFolder{run.SetupFolder()};
    fixtures::WriteTar(run.SetupFolder() / name, [&](const auto& add) {
        add(fixtures::TarFile(Designs + "rose.jpg", "rose"));
        for (const std::string& design : designs) add(fixtures::TarFile(Designs + design, design));
    });
}

// The setup's tar, on either host, replaced by a file holding `content`, which it may run.
void ReplaceTar(const UnattendedSetup& run, const std::string& content)
{
    for (const char* tar : {"tar", "tar.exe"}) {
        const fs::path path = run.SetupFolder() / "bin" / tar;
        if (!fs::exists(fs::symlink_status(path))) continue;
        fs::remove(path);
        testing_support::WriteFile(path, content);
        fs::permissions(path, fs::perms::owner_all);
    }
}
using testing_support::PrintTo;

TEST_P(SilentFailure, EndsWithItsExitCodeAndSaysWhyInTheLog)
{
    const FailedRunCase& c = GetParam();
    if (c.needsLinks) TAMBORELS_NEEDS_LINKS();
    c.prepare(*this);
    const std::map<std::string, std::string> before = DriveD();
    const testing_support::TreeSnapshot setupBefore = testing_support::Snapshot(SetupFolder());
    Texts words = c.switches;
    words.push_back(LogSwitch);

    const Started started = Start(words);

    const int seen = vcl::ExitCodeAsSeen(c.exitCode);
    EXPECT_EQ(started.exitCode, seen);
    EXPECT_EQ(started.boxes, Texts{});
    for (const std::string& line : c.logged) EXPECT_TRUE(Contains(started.log, line)) << line << " in " << testing::PrintToString(started.log);
    ASSERT_FALSE(started.log.empty());
    EXPECT_EQ(started.log.back(), "Exit code " + std::to_string(seen) + ": " + c.meaning);
    if (c.exitCode != 4) {
        EXPECT_EQ(DriveD(), before) << "nothing installed, nothing moved";
        EXPECT_EQ(testing_support::Snapshot(SetupFolder()), setupBefore) << "the setup folder is as it was";
    }
}

INSTANTIATE_TEST_SUITE_P(
    ExitCodes, SilentFailure,
    testing::Values(
        FailedRunCase{"noArchives", [](UnattendedSetup& run) { run.OldInstallation(Library, OldContent); },
                      {"/VERYSILENT"}, 1, "no archives found beside the program; nothing changed",
                      {"Archives in S:\\setup\\: none", "Message: No Tar files found"}},
        FailedRunCase{"targetMissing",
                      [](UnattendedSetup& run) {
                          fs::create_directories(run.D().Host("Elsewhere"));
                          run.AddPack("pack.tar", "A");
                      },
                      {"/SILENT", "/DIR=D:\\Nowhere"}, 2, "the target folder does not exist, or names none (empty, or a drive's root); nothing changed",
                      {"Target folder: D:\\Nowhere\\ (the whole content)",
                       "Message: Installation directory does not exist!"}},
        FailedRunCase{"aFileWhereTheBackupFolderBelongs",
                      [](UnattendedSetup& run) {
                          run.OldInstallation(Library, {File("old.jpg", "old jpeg")});
                          // A file where the backup folder must go: nothing can move into it.
                          testing_support::WriteFile(run.D().Host(Library + "_OLD"), "not a folder");
                          run.AddPack("pack.tar", "A");
                      },
                      {"/VERYSILENT"}, 3, NotReady,
                      {"Message: The setup cannot install into " + LibraryText + ": " + LibraryBackupText +
                       " is a file where the backup folder belongs. Nothing was changed."}},
        FailedRunCase{"anotherInstallationRunning",
                      [](UnattendedSetup& run) {
                          run.OldInstallation(Library, OldContent);
                          run.AddPack("pack.tar", "A");
                          win32::FailNextCalls(win32::FileService::LockFolder, 1, win32::ErrorLockViolation);
                      },
                      {"/VERYSILENT"}, 1618,
                      "another installation into the target folder is running; nothing changed, start the setup "
                      "again later",
                      {"Message: Another installation into " + LibraryText + " is running."}},
        // A lock refused for another reason is not worth waiting for: no "try again later".
        FailedRunCase{"targetNotLockable",
                      [](UnattendedSetup& run) {
                          run.OldInstallation(Library, OldContent);
                          run.AddPack("pack.tar", "A");
                          win32::FailNextCalls(win32::FileService::LockFolder, 1, win32::ErrorAccessDenied);
                      },
                      {"/VERYSILENT"}, 3, NotReady,
                      {"Message: The installation folder " + LibraryText +
                       " could not be locked for this setup: Access is denied (error 5). Nothing was installed."}},
        // An archive that fails the checks before the backup: nothing is touched, the good one is not installed either.
        FailedRunCase{"oneArchiveDamaged",
                      [](UnattendedSetup& run) {
                          run.OldInstallation(Library, OldContent);
                          run.AddPack("good.tar", "A");
                          testing_support::WriteFile(run.SetupFolder() / "damaged.tar", std::string(700, 'x'));
                      },
                      {"/VERYSILENT"}, 7, PackRefused,
                      {"Archive damaged.tar: refused before anything was touched, it cannot be read whole: "
                       "Unrecognized archive format",
                       "Message: Error extracting Tar file: damaged.tar", "It cannot be read whole",
                       "Nothing was changed."}},
        FailedRunCase{"anArchiveCutInHalf",
                      [](UnattendedSetup& run) {
                          run.OldInstallation(Library, OldContent);
                          fixtures::SetupFolder(run.SetupFolder())
                              .AddArchive("cut.tar", Join(fixtures::Pack("A"), {File(Designs + "big.jpg",
                                                                                     std::string(200000, 'B'))}));
                          fs::resize_file(run.SetupFolder() / "cut.tar", fs::file_size(run.SetupFolder() / "cut.tar") / 2);
                      },
                      {"/VERYSILENT"}, 7, PackRefused,
                      {"Archive cut.tar: refused before anything was touched, it cannot be read whole: ",
                       "Message: Error extracting Tar file: cut.tar"}},
        FailedRunCase{"noTopFolder",
                      [](UnattendedSetup& run) {
                          run.OldInstallation(Library, OldContent);
                          fixtures::SetupFolder(run.SetupFolder())
                              .AddArchive("other.tar", {File("elsewhere/services/tamborels/designs/odd.jpg", "odd")});
                      },
                      {"/VERYSILENT"}, 7, PackRefused,
                      {"Archive other.tar: refused before anything was touched, it holds no folder mx5300alfa",
                       "Message: Error extracting Tar file: other.tar", "It holds no folder mx5300alfa."}},
        FailedRunCase{"aFileWhereTheDesignsFolderBelongs",
                      [](UnattendedSetup& run) {
                          run.OldInstallation(Library, OldContent);
                          fixtures::SetupFolder(run.SetupFolder())
                              .AddArchive("flat.tar", {File("mx5300alfa/services/tamborels/designs", "a file")});
                      },
                      {"/VERYSILENT"}, 7, PackRefused,
                      {"Archive flat.tar: refused before anything was touched, its member "
                       "mx5300alfa/services/tamborels/designs is a file where the folder "
                       "mx5300alfa\\services\\tamborels\\designs belongs"}},
        FailedRunCase{"aDeviceName",
                      [](UnattendedSetup& run) {
                          run.OldInstallation(Library, OldContent);
                          PackWithDesigns(run, "devices.tar", {"aux.jpg"});
                      },
                      {"/VERYSILENT"}, 7, PackRefused,
                      {"Archive devices.tar: refused before anything was touched, its member " + Designs +
                       "aux.jpg has a name Windows cannot hold: a device name (AUX)",
                       "Message: Error extracting Tar file: devices.tar",
                       "Its member " + Designs + "aux.jpg has a name Windows cannot hold: a device name (AUX).",
                       "Nothing was changed."}},
        FailedRunCase{"aSuperscriptDeviceName",
                      [](UnattendedSetup& run) {
                          run.OldInstallation(Library, OldContent);
                          PackWithDesigns(run, "devices.tar", {"COM\xc2\xb9.jpg"});
                      },
                      {"/VERYSILENT"}, 7, PackRefused,
                      {"Archive devices.tar: refused before anything was touched, its member " + Designs +
                       "COM\xc2\xb9.jpg has a name Windows cannot hold: a device name (COM1)"}},
        FailedRunCase{"aConsoleName",
                      [](UnattendedSetup& run) {
                          run.OldInstallation(Library, OldContent);
                          PackWithDesigns(run, "devices.tar", {"conout$"});
                      },
                      {"/VERYSILENT"}, 7, PackRefused,
                      {"Archive devices.tar: refused before anything was touched, its member " + Designs +
                       "conout$ has a name Windows cannot hold: a device name (CONOUT$)"}},
        FailedRunCase{"caseTwins",
                      [](UnattendedSetup& run) {
                          run.OldInstallation(Library, OldContent);
                          PackWithDesigns(run, "twins.tar", {"Tulip.jpg", "tulip.jpg"});
                      },
                      {"/VERYSILENT"}, 7, PackRefused,
                      {"Archive twins.tar: refused before anything was touched, its member " + Designs +
                       "tulip.jpg holds tulip.jpg where another holds Tulip.jpg"}},
        // Windows' short name of abcdefghij.jpg may be ABCDEF~1.JPG: written second, it would replace it.
        FailedRunCase{"aShortNameOfAnotherMember",
                      [](UnattendedSetup& run) {
                          run.OldInstallation(Library, OldContent);
                          PackWithDesigns(run, "short.tar", {"abcdefghij.jpg", "ABCDEF~1.JPG"});
                      },
                      {"/VERYSILENT"}, 7, PackRefused,
                      {"Archive short.tar: refused before anything was touched, its member " + Designs +
                       "ABCDEF~1.JPG has the form of a short name (ABCDEF~1.JPG), which Windows may give to another "
                       "member's long name"}},
        FailedRunCase{"aUnitSeparatorInAName",
                      [](UnattendedSetup& run) {
                          run.OldInstallation(Library, OldContent);
                          PackWithDesigns(run, "control.tar", {"unit\x1Fseparator.jpg"});
                      },
                      {"/VERYSILENT"}, 7, PackRefused,
                      {"Archive control.tar: refused before anything was touched, its member " + Designs +
                       "unit\\x1Fseparator.jpg has a name Windows cannot hold: a control character"}},
        // The first archive is refused as the second one is: each has its line, the box tells the first.
        FailedRunCase{"twoArchivesRefused",
                      [](UnattendedSetup& run) {
                          run.OldInstallation(Library, OldContent);
                          PackWithDesigns(run, "one.tar", {"aux.jpg"});
                          PackWithDesigns(run, "two.tar", {"nul.png"});
                      },
                      {"/VERYSILENT"}, 7, PackRefused,
                      {"Archive one.tar: refused before anything was touched, its member " + Designs + "aux.jpg",
                       "Archive two.tar: refused before anything was touched, its member " + Designs + "nul.png"}},
        FailedRunCase{"noTar",
                      [](UnattendedSetup& run) {
                          run.OldInstallation(Library, OldContent);
                          run.AddPack("pack.tar", "A");
                          for (const char* tar : {"tar", "tar.exe"}) fs::remove(run.SetupFolder() / "bin" / tar);
                      },
                      {"/VERYSILENT"}, 7, PackRefused,
                      {"S:\\setup\\bin\\tar cannot be started: The system cannot find the file specified (error 2). "
                       "It is missing: extract the whole setup folder again, with its bin folder.",
                       "Message: Error extracting Tar file: pack.tar"}},
        FailedRunCase{"aTarThatIsNoProgram",
                      [](UnattendedSetup& run) {
                          run.OldInstallation(Library, OldContent);
                          run.AddPack("pack.tar", "A");
                          ReplaceTar(run, "this is a text, not a program\n");
                      },
                      {"/VERYSILENT"}, 7, PackRefused,
                      {"S:\\setup\\bin\\tar cannot be started: The program is not a valid Win32 application (error "
                       "193). It is not a program this computer can run"}},
        // What Windows alone refuses (AppLocker, Smart App Control and WDAC, a virus scanner's
        // quarantine), through the seam of the start check.
        FailedRunCase{"aTarBlockedByAppLocker",
                      [](UnattendedSetup& run) {
                          run.OldInstallation(Library, OldContent);
                          run.AddPack("pack.tar", "A");
                          win32::FailNextCalls(win32::FileService::StartProgram, 1, win32::ErrorAccessDisabledByPolicy);
                      },
                      {"/VERYSILENT"}, 7, PackRefused,
                      {"S:\\setup\\bin\\tar cannot be started: This program is blocked by group policy. For more "
                       "information, contact your system administrator (error 1260). A policy of this computer blocks "
                       "it: ask the administrator to allow bin\\tar.exe, or use the signed build of the setup."}},
        FailedRunCase{"aTarBlockedBySmartAppControl",
                      [](UnattendedSetup& run) {
                          run.OldInstallation(Library, OldContent);
                          run.AddPack("pack.tar", "A");
                          win32::FailNextCalls(win32::FileService::StartProgram, 1,
                                               win32::ErrorSystemIntegrityPolicyViolation);
                      },
                      {"/VERYSILENT"}, 7, PackRefused,
                      {"S:\\setup\\bin\\tar cannot be started: An Application Control policy has blocked this file "
                       "(error 4551). A policy of this computer blocks it"}},
        FailedRunCase{"aTarInQuarantine",
                      [](UnattendedSetup& run) {
                          run.OldInstallation(Library, OldContent);
                          run.AddPack("pack.tar", "A");
                          win32::FailNextCalls(win32::FileService::StartProgram, 1, win32::ErrorVirusInfected);
                      },
                      {"/VERYSILENT"}, 7, PackRefused,
                      {"S:\\setup\\bin\\tar cannot be started: Operation did not complete successfully because the "
                       "file contains a virus or potentially unwanted software (error 225). The virus scanner has "
                       "quarantined it"}},
        FailedRunCase{"notEnoughSpace",
                      [](UnattendedSetup& run) {
                          run.OldInstallation(Library, OldContent);
                          run.AddPack("pack.tar", "A");
                          win32::ReportFreeSpace(1024 * 1024);
                      },
                      {"/VERYSILENT"}, 112, "not enough space, or room for more files, on the target's drive for the pack; nothing changed",
                      {"The pack needs ",
                       "Message: There is not enough space on drive D: for the pack: it needs ",
                       "Nothing was changed."}},
        // A volume whose file table is nearly full, whatever space it has: the pack's files and folders do not fit.
        FailedRunCase{"tooFewFileEntries",
                      [](UnattendedSetup& run) {
                          run.OldInstallation(Library, OldContent);
                          run.AddPack("pack.tar", "A");
                          win32::ReportFreeFileEntries(20);
                      },
                      {"/VERYSILENT"}, 112, "not enough space, or room for more files, on the target's drive for the pack; nothing changed",
                      {"The pack needs ", "Message: There is not enough room on drive D: for the pack's files: it needs ",
                       "Nothing was changed."}},
        // tar's end cannot be known: the wait for it fails, or its exit code cannot be read after it.
        FailedRunCase{"aWaitForTarThatFails",
                      [](UnattendedSetup& run) {
                          run.OldInstallation(Library, OldContent);
                          run.AddPack("pack.tar", "A");
                          win32::FailNextCalls(win32::FileService::WaitForProcess, 1, win32::ErrorInvalidHandle);
                      },
                      {"/VERYSILENT"}, 7, PackRefused,
                      {"Archive pack.tar: refused before anything was touched, how tar ended cannot be told: "}},
        FailedRunCase{"anExitCodeOfTarThatCannotBeRead",
                      [](UnattendedSetup& run) {
                          run.OldInstallation(Library, OldContent);
                          run.AddPack("pack.tar", "A");
                          win32::FailCallsAfter(win32::FileService::WaitForProcess, 1, 1, win32::ErrorInvalidHandle);
                      },
                      {"/VERYSILENT"}, 7, PackRefused,
                      {"Archive pack.tar: refused before anything was touched, how tar ended cannot be told: "}},
        // Nothing to install, whether one archive or two hold the folders on the way to the designs.
        FailedRunCase{"onlyTheFoldersToTheContent",
                      [](UnattendedSetup& run) {
                          run.OldInstallation(Library, OldContent);
                          const fixtures::SetupFolder setup(run.SetupFolder());
                          fixtures::WriteTar(run.SetupFolder() / "folders.tar", [](const auto& add) {
                              add(fixtures::TarFolder("mx5300alfa/"));
                              add(fixtures::TarFolder(Designs));
                          });
                          fixtures::WriteTar(run.SetupFolder() / "more.tar", [](const auto& add) {
                              add(fixtures::TarFolder("mx5300alfa/services/tamborels/designs/"));
                          });
                      },
                      {"/VERYSILENT"}, 7, PackRefused,
                      {"Archive folders.tar: refused before anything was touched, it holds nothing in "
                       "mx5300alfa\\services\\tamborels\\designs\\",
                       "Archive more.tar: refused before anything was touched, it holds nothing in "
                       "mx5300alfa\\services\\tamborels\\designs\\"}},
        FailedRunCase{"anArchiveThatCannotBeRead",
                      [](UnattendedSetup& run) {
                          run.OldInstallation(Library, OldContent);
                          // The setup folder with its tar, which is proven startable before any archive is read.
                          const fixtures::SetupFolder setup(run.SetupFolder());
                          testing_support::MakeLink(run.SetupFolder() / "gone.tar", run.SetupFolder() / "lost.tar");
                      },
                      {"/VERYSILENT"}, 7, PackRefused,
                      {"Archive lost.tar: refused before anything was touched, it cannot be read whole: The system "
                       "cannot find the file specified (error 2)"},
                      true}),
    testing_support::NamedByLabel());

// The space a pack needs at its peak, counted here on its own: every archive's copy and every
// member in whole 4 KiB clusters, a cluster at least for an empty file, a folder or a link, and the
// reserve of 16 MiB.
struct SpaceCase {
    const char* label;
    std::vector<std::vector<fixtures::TarMember>> archives;
};

class SpaceBoundary : public UnattendedSetup, public testing::WithParamInterface<SpaceCase> {
protected:
    ~SpaceBoundary() override { win32::ReportFreeSpace(std::nullopt); }
};

std::uint64_t InClusters(std::uint64_t bytes) { return std::max<std::uint64_t>(1, (bytes + 4095) / 4096) * 4096; }

TEST_P(SpaceBoundary, ExactlyEnoughInstallsAndAByteLessTouchesNothing)
{
    // Old JPEG files alone: without a Masks folder the backup needs no pause before it.
    OldInstallation(Library, {File("old.jpg", "old jpeg"), File("COVER.JPG", "old cover")});
    const fixtures::SetupFolder setup(SetupFolder());
    std::uint64_t needed = 16 * 1024 * 1024;
    for (std::size_t i = 0; i < GetParam().archives.size(); ++i) {
        const fs::path archive = SetupFolder() / ("pack" + std::to_string(i) + ".tar");
        fixtures::WriteTar(archive, [&](const auto& add) {
            for (const fixtures::TarMember& member : GetParam().archives[i]) add(member);
        });
        needed += InClusters(fs::file_size(archive));
        for (const fixtures::TarMember& member : GetParam().archives[i]) {
            needed += InClusters(member.kind == fixtures::TarMember::Kind::File ? member.content.size() : 0);
        }
    }
    const std::map<std::string, std::string> before = DriveD();
    const std::string told = "The pack needs " + std::to_string(needed) + " bytes on drive D:, and ";

    win32::ReportFreeSpace(needed - 1);
    const Started short_ = Start({"/VERYSILENT", LogSwitch});
    EXPECT_EQ(short_.exitCode, 112);
    EXPECT_TRUE(Contains(short_.log, told + std::to_string(needed - 1) + " are free")) << testing::PrintToString(short_.log);
    EXPECT_TRUE(Contains(short_.log, "Message: There is not enough space on drive D: for the pack: it needs "));
    EXPECT_EQ(DriveD(), before) << "nothing installed, nothing moved";

    win32::ReportFreeSpace(needed);
    const Started enough = Start({"/VERYSILENT", LogSwitch});
    EXPECT_EQ(enough.exitCode, 0) << testing::PrintToString(enough.log);
    EXPECT_TRUE(Contains(enough.log, told + std::to_string(needed) + " are free"));
}

const std::string Content = Designs;

INSTANTIATE_TEST_SUITE_P(
    Space, SpaceBoundary,
    testing::Values(
        SpaceCase{"filesOfWholeAndPartClusters",
                  {{fixtures::TarFile(Content + "one byte.jpg", "x"),
                    fixtures::TarFile(Content + "one cluster.jpg", std::string(4096, 'c')),
                    fixtures::TarFile(Content + "a byte over.jpg", std::string(4097, 'o'))}}},
        SpaceCase{"emptyFilesAndFolders",
                  {{fixtures::TarFolder("mx5300alfa/"), fixtures::TarFolder(Content),
                    fixtures::TarFolder(Content + "empty/"), fixtures::TarFile(Content + "empty.jpg", ""),
                    fixtures::TarFile(Content + "rose.jpg", "a rose")}}},
        SpaceCase{"severalArchives",
                  {{fixtures::TarFile(Content + "rose.jpg", "a rose"), fixtures::TarFile(Content + "a.jpg", "a")},
                   {fixtures::TarFile(Content + "rose.jpg", "another rose"),
                    fixtures::TarFile(Content + "b.jpg", std::string(5000, 'b'))},
                   {fixtures::TarFile(Content + "c.jpg", std::string(9000, 'c'))}}},
        SpaceCase{"aLargeCopy",
                  {{fixtures::TarFile(Content + "small.jpg", "s")},
                   {fixtures::TarFile(Content + "large.jpg", std::string((1 << 20) + 1, 'L')),
                    fixtures::TarHardLink(Content + "large copy.jpg", Content + "large.jpg")}}}),
    testing_support::NamedByLabel());

// The volume runs full for a moment at each write of the run in turn (the archive's copy, the
// receipt, the journal, the commit's marks): the run installs, or ends with 112 (3 where the journal
// could not be written) having changed nothing. The target never holds a receipt that was cut off,
// and a run that installed always leaves its receipt whole (the drive's check after every start).
TEST_F(UnattendedSetup, AReceiptIsWholeOrNoneWhereverTheVolumeRunsFull)
{
    struct WritesFreed {
        ~WritesFreed() { win32::FailNextCalls(win32::FileService::Write, 0, win32::ErrorSuccess); }
    } freed;
    OldInstallation(Library, {File("old.jpg", "old jpeg")});
    AddPack("pack.tar", "A");
    const std::string archive = ReadFile(SetupFolder() / "pack.tar");
    const std::regex whole("Tamborels V2 Setup receipt\npack: [0-9a-f]{64}\nlayout: library \\(the designs only\\)\n"
                           "setup: [^\n]+\ninstalled: [0-9: -]+\n" +
                           installer_testing::ArchiveLineStart(archive) + "pack\\.tar\n");
    std::vector<int> endings;
    for (int writesBefore = 0; endings.empty() || endings.back() != 0; ++writesBefore) {
        ASSERT_LT(writesBefore, 40) << "a run of one small archive makes no forty writes";
        SCOPED_TRACE("the write after " + std::to_string(writesBefore) + " fails");
        const std::map<std::string, std::string> before = DriveD();
        win32::FailCallsAfter(win32::FileService::Write, writesBefore, 1, win32::ErrorDiskFull);

        endings.push_back(Start({"/VERYSILENT"}).exitCode);

        const auto receipts = installer_testing::ReceiptsOf(fixtures::Contents(D().Root()));
        for (const auto& [path, text] : receipts) EXPECT_TRUE(std::regex_match(text, whole)) << path << ": " << text;
        EXPECT_FALSE(fs::exists(D().Host(Library + "/.tamborels-unpacking")));
        if (endings.back() == 0) break;
        EXPECT_TRUE(endings.back() == 112 || endings.back() == 3) << endings.back();
        EXPECT_TRUE(receipts.empty());
        EXPECT_EQ(DriveD(), before);
    }
    // The copy's writes, the receipt's write and its flush fail for the volume; the journal's write and
    // its flush after them: the journal is on the disk before the first rename, or nothing moves.
    EXPECT_GE(std::count(endings.begin(), endings.end(), 112), 3) << testing::PrintToString(endings);
    EXPECT_GE(std::count(endings.begin(), endings.end(), 3), 2) << testing::PrintToString(endings);
}

TEST_F(UnattendedSetup, ASilentRunShowsOnlyTheProgressWindowAndLogsACloseRequestInsteadOfWaiting)
{
    AddPack("pack.tar", "A");
    fs::create_directories(D().Host(Library));
    bool stayedOpen = false;
    const Started started = Start({"/SILENT", LogSwitch}, {}, [&] {
        fInstalling->Close();
        stayedOpen = fInstalling->Visible();
    });

    EXPECT_EQ(started.exitCode, 0);
    EXPECT_EQ(started.boxes, Texts{});
    EXPECT_FALSE(started.mainWindowShown);
    EXPECT_TRUE(started.progressWindowShown);
    EXPECT_TRUE(stayedOpen) << "the progress window refuses to close in a silent run too";
    EXPECT_TRUE(Contains(started.log, "Message: Please, wait while installing..."));
    EXPECT_EQ(DriveD(), fixtures::Under(Library, fixtures::LibraryContent("A")));
}

#if !defined(_WIN32)
// A volume that really is small: the space that the host tells decides. A pack that needs more is
// refused with 112 and nothing is touched; a small one installs there.
TEST_F(UnattendedSetup, OnAVolumeTooSmallForThePackNothingIsTouched)
{
    fs::create_directories(D().Host("Mervadex"));
    const auto told = testing_support::InOwnFileSystem(D().Host("Mervadex"), "tmpfs", 0, "size=24m", [&] {
        OldInstallation(Library, OldContent);
        // 12 MiB of design in an archive of as much: with the reserve, more than the volume holds.
        const fixtures::SetupFolder setup(SetupFolder());
        setup.AddArchive("big.tar", {File(Designs + "big.jpg", std::string(12 << 20, 'B'))});
        const std::map<std::string, std::string> before = DriveD();
        const Started big = Start({"/VERYSILENT", LogSwitch});
        const bool untouched = DriveD() == before;
        fs::remove(SetupFolder() / "big.tar");
        setup.AddArchive("small.tar", fixtures::Pack("A"));
        const Started small = Start({"/VERYSILENT", LogSwitch});
        return std::to_string(big.exitCode) + (untouched ? " untouched, " : " changed, ") +
               std::to_string(small.exitCode) + ", " + ReadFile(D().Host(Library + "/rose.jpg"));
    });
    if (!told) GTEST_SKIP() << "this host lets a test mount no file system (Linux needs the right to mount)";
    EXPECT_EQ(*told, "112 untouched, 0, A rose");
}
#endif

#if !defined(_WIN32)
// What the test's code in a child process (InOwnFileSystem) returned, then each failure it met there,
// which would be lost with the child otherwise.
std::string WithItsFailures(const std::function<std::string()>& run)
{
    testing::TestPartResultArray results;
    std::string told;
    {
        const testing::ScopedFakeTestPartResultReporter reporter(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        told = run();
    }
    for (int i = 0; i < results.size(); ++i) {
        const testing::TestPartResult& result = results.GetTestPartResult(i);
        if (result.failed()) told += "\nfailed at " + std::to_string(result.line_number()) + ": " + result.message();
    }
    return told;
}

// A volume with few inodes left (a real tmpfs mounted with nr_inodes), whatever space it has: a pack
// whose files and folders would not fit is refused with 112 before anything is touched; the same pack
// installs where enough are left.
TEST_F(UnattendedSetup, OnAVolumeShortOfInodesThePackIsRefusedBeforeAnythingIsTouched)
{
    fs::create_directories(D().Host("Mervadex"));
    AddPack("pack.tar", "A");
    const auto runOn = [&](const char* options) {
        return testing_support::InOwnFileSystem(D().Host("Mervadex"), "tmpfs", 0, options, [&] {
            return WithItsFailures([&] {
                OldInstallation(Library, OldContent);
                const std::map<std::string, std::string> before = DriveD();
                const Started started = Start({"/VERYSILENT", LogSwitch});
                const bool told = Contains(started.log, "Message: There is not enough room on drive D: for the pack's "
                                                        "files: it needs ");
                return std::to_string(started.exitCode) + (DriveD() == before ? " untouched" : " changed") +
                       (told ? ", told" : "") + (fs::exists(D().Host(Library + "/rose.jpg")) ? ", installed" : "");
            });
        });
    };

    const std::optional<std::string> few = runOn("size=64m,nr_inodes=40");
    if (!few) GTEST_SKIP() << "this host lets a test mount no file system (Linux needs the right to mount)";
    EXPECT_EQ(*few, "112 untouched, told");
    EXPECT_EQ(runOn("size=64m,nr_inodes=2000"), "0 changed, installed");
}

// A volume that runs out as the stage copies the archive, though the checks before found room (another
// program took it meanwhile; here the seams tell more space and entries than the volume has): the
// drive is full, which no mending of the pack helps, so the run ends with 112, and nothing is touched.
TEST_F(UnattendedSetup, AVolumeThatRunsOutAsTheStageCopiesEndsAsNotEnoughSpace)
{
    fs::create_directories(D().Host("Mervadex"));
    fixtures::SetupFolder(SetupFolder()).AddArchive("big.tar", {File(Designs + "big.jpg", std::string(3 << 20, 'B'))});
    const auto runOn = [&](const char* options) {
        return testing_support::InOwnFileSystem(D().Host("Mervadex"), "tmpfs", 0, options, [&] {
            return WithItsFailures([&] {
                OldInstallation(Library, OldContent);
                win32::ReportFreeSpace(std::uint64_t{1} << 40);
                win32::ReportFreeFileEntries(1'000'000);
                const std::map<std::string, std::string> before = DriveD();
                const Started started = Start({"/VERYSILENT", LogSwitch});
                const bool told = std::any_of(started.log.begin(), started.log.end(), [](const std::string& line) {
                    return line.find("There is not enough space on the disk (error 112)") != std::string::npos;
                });
                return std::to_string(started.exitCode) + (DriveD() == before ? " untouched" : " changed") +
                       (told ? ", told" : "");
            });
        });
    };

    // Too few bytes for the copy; too few inodes for the copy's folder; for the copy itself.
    for (const char* options : {"size=1m", "size=64m,nr_inodes=9", "size=64m,nr_inodes=10"}) {
        SCOPED_TRACE(options);
        const std::optional<std::string> told = runOn(options);
        if (!told) GTEST_SKIP() << "this host lets a test mount no file system (Linux needs the right to mount)";
        EXPECT_EQ(*told, "112 untouched, told");
    }
}
#endif

TEST_F(UnattendedSetup, DirTakesThePlaceOfTheFolderFoundAndAKnownFolderBringsItsLayout)
{
    // Both known folders exist: the services folder would be chosen, /DIR names the library one.
    fs::create_directories(D().Host(Services));
    fs::create_directories(D().Host(Library));
    AddPack("pack.tar", "A");
    std::string shown;
    const Started started = Start({"/dir=D:\\Mervadex\\Library\\Tamborels", LogSwitch}, {Ok}, [&] {
        shown = FMain->eInstallDir->Text();
        FMain->bNext->Click();
    });
    EXPECT_EQ(shown, "D:\\Mervadex\\Library\\Tamborels");
    EXPECT_EQ(started.exitCode, 0);
    EXPECT_EQ(started.boxes, Texts{"Installation finished!"}) << "attended: every message in a box, and in the log";
    EXPECT_TRUE(Contains(started.log, "Message: Installation finished!"));
    EXPECT_TRUE(Contains(started.log, "Target folder: " + LibraryText + " (the designs only)"));
    EXPECT_EQ(DriveD(), Merge(fixtures::Under(Library, fixtures::LibraryContent("A")), {{Services, "<empty folder>"}}));
}

// A known folder named with a drive letter in lower case is that folder, and brings its layout.
TEST_F(UnattendedSetup, DirNamesAKnownFolderWhateverTheCaseOfItsDriveLetter)
{
    fs::create_directories(D().Host(Services));
    fs::create_directories(D().Host(Library));
    AddPack("pack.tar", "A");

    const Started started = Start({"/VERYSILENT", "/DIR=d:\\Mervadex\\Library\\Tamborels\\", LogSwitch});

    EXPECT_EQ(started.exitCode, 0);
    EXPECT_TRUE(Contains(started.log, "Target folder: d:\\Mervadex\\Library\\Tamborels\\ (the designs only)"));
    EXPECT_EQ(DriveD(), Merge(fixtures::Under(Library, fixtures::LibraryContent("A")), {{Services, "<empty folder>"}}));
}

TEST_F(UnattendedSetup, LeavingTheMainWindowIsCancelledByTheUser)
{
    OldInstallation(Library, OldContent);
    AddPack("pack.tar", "A");
    const std::map<std::string, std::string> before = DriveD();
    const std::function<void()> ways[] = {[] { FMain->bExit->Click(); }, [] { FMain->Close(); }};
    for (const auto& leave : ways) {
        const Started started = Start({LogSwitch}, {BoxAnswer::Press(mrYes)}, leave);
        EXPECT_EQ(started.exitCode, 6);
        EXPECT_TRUE(started.mainWindowShown);
        EXPECT_EQ(started.boxes, Texts{"Exit Installation?"});
        ASSERT_FALSE(started.log.empty());
        EXPECT_EQ(started.log.back(), "Exit code 6: cancelled by the user (\"Exit Installation?\" answered Yes; an "
                                      "installation already under way goes on to its end, as the log tells), or the "
                                      "system ended the setup before it installed");
        EXPECT_EQ(DriveD(), before);
    }
}

TEST_F(UnattendedSetup, AnErrorThatEndsTheRunIsLoggedWithTheExitCodeOfWhereItCame)
{
    OldInstallation(Library, OldContent);
    AddPack("pack.tar", "A");
    const auto fail = [] { throw std::runtime_error("The disk went away"); };

    // Silent: nobody to close the error box, so the error goes to standard error and the log.
    const Started silent = Start({"/VERYSILENT", LogSwitch}, {}, fail);
    EXPECT_EQ(silent.exitCode, 3) << "nothing was installed";
    EXPECT_EQ(silent.boxes, Texts{});
    EXPECT_NE(silent.standardError.find("The disk went away"), std::string::npos) << silent.standardError;
    EXPECT_TRUE(Contains(silent.log, "Error: The disk went away"));
    ASSERT_FALSE(silent.log.empty());
    EXPECT_EQ(silent.log.back(), "Exit code 3: " + NotReady);

    // Attended: the error box as always, and the same ending in the log and the exit code.
    const Started attended = Start({LogSwitch}, {Ok}, [fail] {
        dynamic_cast<vcl::headless::HeadlessDriver&>(Application->Driver()).Post(fail);
        FMain->bNext->Click();
    });
    EXPECT_EQ(attended.exitCode, 3);
    EXPECT_EQ(attended.boxes, Texts{"The disk went away."});
    ASSERT_FALSE(attended.log.empty());
    EXPECT_EQ(attended.log.back(), "Exit code 3: " + NotReady);
}

TEST_F(UnattendedSetup, BadSwitchesChangeNothingAndSayWhyInABoxOrWhenSilentOnStandardError)
{
    OldInstallation(Library, OldContent);
    AddPack("pack.tar", "A");
    const std::map<std::string, std::string> before = DriveD();
    const struct {
        Texts words;
        bool box;
        std::string told;
        bool logged;
    } cases[] = {
        {{"/QUIET", LogSwitch}, true, "Unknown switch: /QUIET", true},
        {{"/VERYSILENT", "/QUIET", LogSwitch}, false, "Unknown switch: /QUIET", true},
        {{"/SILENT", "/DIR"}, false, "The switch /DIR needs a value", false},
        {{"/VERYSILENT", "/LOG=S:\\missing\\setup.log"}, false,
         "The install log S:\\missing\\setup.log cannot be written: its folder does not exist.", false},
    };
    for (const auto& c : cases) {
        fs::remove(SetupFolder().parent_path() / "setup.log");
        const Started started = Start(c.words, c.box ? std::vector{Ok} : std::vector<BoxAnswer>{});
        const std::string label = testing::PrintToString(c.words);
        EXPECT_EQ(started.exitCode, 5) << label;
        EXPECT_EQ(DriveD(), before) << label;
        if (c.box) {
            ASSERT_EQ(started.boxes.size(), 1U) << label;
            EXPECT_NE(started.boxes[0].find(c.told), std::string::npos) << started.boxes[0];
        } else {
            EXPECT_EQ(started.boxes, Texts{}) << label;
            EXPECT_NE(started.standardError.find(c.told), std::string::npos) << started.standardError;
        }
        if (c.logged) {
            EXPECT_TRUE(Contains(started.log, "Error: " + c.told)) << label;
            ASSERT_FALSE(started.log.empty());
            EXPECT_EQ(started.log.back(), StartRefusedLine) << label;
        }
    }
}

// A silent run on a drive that this account does not have ends with 2 and says why where it was started.
TEST_F(UnattendedSetup, ASilentRunOnADriveThatIsNotThereSaysWhichOnStandardError)
{
    AddPack("pack.tar", "A");
    const testing_support::DriveSeam unmapped('K', std::nullopt);
    const Started started = Start({"/VERYSILENT", "/DIR=K:\\Designs\\", LogSwitch});
    EXPECT_EQ(started.exitCode, 2);
    EXPECT_TRUE(started.standardError.starts_with("Installation directory does not exist!\nDrive K: is not there"))
        << started.standardError;
    EXPECT_TRUE(Contains(started.log, "Message: Installation directory does not exist!"));
}

// Hides the process's window station while it lives, as a run as SYSTEM or in session 0 finds it.
class HiddenWindowStation {
public:
    HiddenWindowStation() { win32::HideWindowStation(true); }
    ~HiddenWindowStation() { win32::HideWindowStation(false); }
    HiddenWindowStation(const HiddenWindowStation&) = delete;
    HiddenWindowStation& operator=(const HiddenWindowStation&) = delete;
};

// Where nobody sees the windows, a run that would show the main window ends at once with 5, shows nothing,
// and says what to do; a silent run waits for no answer, so it installs as anywhere.
TEST_F(UnattendedSetup, WhereNoOneSeesTheWindowsOnlyASilentRunGoesOn)
{
    OldInstallation(Library, OldContent);
    AddPack("pack.tar", "A");
    const std::string unseen = "no one can see this setup's windows; run it with /VERYSILENT";
    const struct {
        Texts words;
        int exitCode;
        std::string firstTold;  // what the first line on standard error says, where the run ends with 5
    } cases[] = {
        {{LogSwitch}, 5, unseen},
        {{"/DIR=" + LibraryText, LogSwitch}, 5, unseen},
        {{"/QUIET", LogSwitch}, 5, "Unknown switch: /QUIET"},
        {{"/SILENT", LogSwitch}, 0, ""},
        {{"/VERYSILENT", LogSwitch}, 0, ""},
    };
    const HiddenWindowStation hidden;
    for (const auto& c : cases) {
        fs::remove(SetupFolder().parent_path() / "setup.log");
        const std::map<std::string, std::string> before = DriveD();
        const Started started = Start(c.words);
        const std::string label = testing::PrintToString(c.words);
        EXPECT_EQ(started.exitCode, c.exitCode) << label << started.standardError;
        EXPECT_FALSE(started.mainWindowShown) << label;
        EXPECT_EQ(started.boxes, Texts{}) << label;
        if (c.exitCode != 5) continue;
        EXPECT_EQ(DriveD(), before) << label;
        EXPECT_EQ(started.messageRounds, 0) << label;
        const std::string firstLine = started.standardError.substr(0, started.standardError.find('\n'));
        EXPECT_NE(firstLine.find(c.firstTold), std::string::npos) << started.standardError;
        EXPECT_NE(started.standardError.find(unseen), std::string::npos) << started.standardError;
        ASSERT_GE(started.log.size(), 2U) << label;
        EXPECT_NE(started.log[started.log.size() - 2].find(unseen), std::string::npos) << started.log[started.log.size() - 2];
        EXPECT_EQ(started.log.back(), StartRefusedLine) << label;
    }
}

// A box nobody sees would wait for ever: the help goes to standard output instead, on every host.
TEST_F(UnattendedSetup, WhereNoOneSeesTheWindowsHelpGoesToStandardOutput)
{
    const HiddenWindowStation hidden;
    const Started started = Start({"/?"});
    const std::string& printed = started.standardOutput;
    EXPECT_EQ(started.exitCode, 0);
    EXPECT_EQ(started.boxes, Texts{});
    EXPECT_NE(printed.find("/VERYSILENT"), std::string::npos) << printed;
}

// A bare /LOG: a new file in the temporary folder, never one that an earlier run wrote, named first on
// standard error.
TEST_F(UnattendedSetup, ABareLogGoesToANewFileInTheTemporaryFolder)
{
    OldInstallation(Library, OldContent);
    AddPack("pack.tar", "A");
    const fs::path temp = SetupFolder().parent_path() / "temp";
    fs::create_directories(temp);
    const std::string earlier = InstallLog::FolderLogName(1);
    testing_support::WriteFile(temp / earlier, "an earlier run's log\n");
    const testing_support::TemporaryFolderSeam redirected(temp);

    const Started started = Start({"/VERYSILENT", "/LOG"});

    EXPECT_EQ(started.exitCode, 0);
    const std::regex named(R"(The install log is S:\\temp\\(Tamborels V2 Setup Log \d{4}-\d\d-\d\d #(\d{3})\.txt)\n[\s\S]*)");
    std::smatch parts;
    ASSERT_TRUE(std::regex_match(started.standardError, parts, named)) << started.standardError;
    const std::string made = parts[1];
    EXPECT_NE(made, earlier);
    if (made.substr(0, made.size() - 9) == earlier.substr(0, earlier.size() - 9)) {
        EXPECT_EQ(parts[2], "002") << "the first free number of the day";
    }
    EXPECT_EQ(ReadFile(temp / earlier), "an earlier run's log\n");
    const std::string log = ReadFile(temp / made);
    EXPECT_TRUE(log.ends_with(" Exit code 0: installed\n")) << log;
    EXPECT_NE(log.find("started with /VERYSILENT /LOG\n"), std::string::npos) << log;
}

// A temporary folder in the target's "Masks": the log would go into the backup with the masks, and
// the next run would back it up as the user's. Refused, and no log is left behind there.
TEST_F(UnattendedSetup, ABareLogWhoseTemporaryFolderIsInMasksIsRefusedAndLeavesNothing)
{
    OldInstallation(Library, OldContent);
    AddPack("pack.tar", "A");
    fs::create_directories(D().Host(Library + "/Masks/temp"));
    const std::map<std::string, std::string> before = DriveD();
    const testing_support::TemporaryFolderSeam redirected(D().Host(Library + "/Masks/temp"));

    const Started started = Start({"/VERYSILENT", "/LOG"});

    EXPECT_EQ(started.exitCode, 5);
    EXPECT_EQ(DriveD(), before);
    EXPECT_TRUE(fs::is_empty(D().Host(Library + "/Masks/temp")));
    EXPECT_NE(started.standardError.find("lies in the folder " + LibraryText + "Masks"), std::string::npos)
        << started.standardError;
}

// Names planted in the temporary folder under the bare log's first names, leading into the target:
// each name is taken, whatever holds it, and the log goes under the next free number, never through one.
TEST_F(UnattendedSetup, ABareLogTakesTheNextFreeNameAndNeverWritesThroughOnePlantedThere)
{
    OldInstallation(Library, {File("cover.jpg", "old cover"), File("Masks/square.png", "old mask")});
    AddPack("pack.tar", "A");
    const fs::path temp = SetupFolder().parent_path() / "temp";
    fs::create_directories(temp);
    std::filesystem::create_hard_link(D().Host(Library + "/cover.jpg"), temp / InstallLog::FolderLogName(1));
    int taken = 1;
    if (testing_support::LinksAvailable()) {
        testing_support::MakeLink(D().Host(Library + "/cover.jpg"), temp / InstallLog::FolderLogName(2));
        testing_support::MakeLink(D().Host(Library + "/Masks/new.txt"), temp / InstallLog::FolderLogName(3));
        taken = 3;
    }
    const testing_support::TemporaryFolderSeam redirected(temp);

    const Started started = Start({"/VERYSILENT", "/LOG"});

    EXPECT_EQ(started.exitCode, 0) << started.standardError;
    const std::string made = InstallLog::FolderLogName(taken + 1);
    EXPECT_NE(started.standardError.find("The install log is S:\\temp\\" + made), std::string::npos)
        << started.standardError;
    EXPECT_TRUE(ReadFile(temp / made).ends_with(" Exit code 0: installed\n"));
    EXPECT_EQ(ReadFile(D().Host(Library + "_OLD/cover.jpg")), "old cover");
    EXPECT_FALSE(fs::exists(D().Host(Library + "_OLD/Masks/new.txt")));
    EXPECT_FALSE(fs::exists(D().Host(Library + "/Masks/new.txt")));
}

// A JPEG name in a folder of the target is no JPEG file of the target: the backup never moves it.
TEST_F(UnattendedSetup, ALogWithAJpegNameInAFolderOfTheTargetIsWritten)
{
    OldInstallation(Library, OldContent);
    AddPack("pack.tar", "A");
    fs::create_directories(D().Host(Library + "/logs"));

    const Started started = Start({"/VERYSILENT", "/LOG=" + LibraryText + "logs\\setup.jpg"});

    EXPECT_EQ(started.exitCode, 0) << started.standardError;
    EXPECT_TRUE(ReadFile(D().Host(Library + "/logs/setup.jpg")).ends_with(" Exit code 0: installed\n"));
}

TEST_F(UnattendedSetup, HelpListsTheSwitchesOnStandardOutputOrInABoxAndTouchesNothing)
{
    OldInstallation(Library, OldContent);
    AddPack("pack.tar", "A");
    const std::map<std::string, std::string> before = DriveD();
    // A program with no console shows it in a box, except in a silent run, where no box may wait.
    const struct {
        Texts words;
        bool boxed;
    } cases[] = {{{"/?"}, !vcl::IsConsole()}, {{"-help", "/VERYSILENT", LogSwitch}, false}};
    for (const auto& [words, boxed] : cases) {
        const Started started = Start(words, boxed ? std::vector{Ok} : std::vector<BoxAnswer>{});
        const std::string& printed = started.standardOutput;
        EXPECT_EQ(started.exitCode, 0);
        EXPECT_EQ(started.boxes.size(), boxed ? 1U : 0U);
        const std::string shown = boxed ? (started.boxes.empty() ? "" : started.boxes[0]) : printed;
        EXPECT_NE(shown.find("/VERYSILENT"), std::string::npos) << shown;
        EXPECT_NE(shown.find(MeaningOf(SetupExitCode::AnotherInstallation)), std::string::npos) << shown;
        EXPECT_EQ(started.log, Texts{}) << "help writes no log";
        EXPECT_EQ(DriveD(), before);
    }
}

// Logs that the run itself would move or remove while it writes them: refused before anything is
// touched, a file of the user's at that name included, however the path is spelt and whatever
// links lead there. A log at D:\\Logs\\install.log that is a link stands for the file it leads to.
enum class LogLink { None, Symbolic, ChainOfTwo, Hard, Circle, LongerThanAnyHostFollows };

struct MovedLogCase {
    const char* label;
    std::string log;   // /LOG's file, "<drive>" standing for drive D:'s host folder
    std::string told;  // what standard error says of it, after its name
    LogLink link;
    std::string linkTo;  // under drive D:, what the link leads to
    bool withMasks;      // whether the old installation has a "Masks" folder
};

// A log named as it is, or one at D:\\Logs\\install.log that links to `linkTo`.
MovedLogCase Named(const char* label, const std::string& log, const std::string& told, bool withMasks = true)
{
    return {label, log, told, LogLink::None, {}, withMasks};
}
MovedLogCase Linked(const char* label, LogLink link, const std::string& linkTo, const std::string& told,
                    bool withMasks = true)
{
    return {label, "D:\\Logs\\install.log", told, link, linkTo, withMasks};
}

class MovedLog : public UnattendedSetup, public testing::WithParamInterface<MovedLogCase> {
protected:
    void MakeLogLink(const MovedLogCase& c)
    {
        const std::filesystem::path log = D().Host("Logs/install.log");
        std::filesystem::create_directories(log.parent_path());
        switch (c.link) {
        case LogLink::None: return;
        case LogLink::Symbolic: testing_support::MakeLink(D().Host(c.linkTo), log); return;
        case LogLink::ChainOfTwo:
            testing_support::MakeLink(D().Host(c.linkTo), D().Host("Logs/first.log"));
            testing_support::MakeLink(D().Host("Logs/first.log"), log);
            return;
        case LogLink::Hard: std::filesystem::create_hard_link(D().Host(c.linkTo), log); return;
        case LogLink::Circle:
            testing_support::MakeLink(log, D().Host("Logs/first.log"));
            testing_support::MakeLink(D().Host("Logs/first.log"), log);
            return;
        case LogLink::LongerThanAnyHostFollows: {
            // Windows follows 63 links in a path, Linux 40 at a time: two thousand end neither's walk.
            std::filesystem::path next = D().Host(c.linkTo);
            for (int link = 0; link < 2000; ++link) {
                const std::filesystem::path chain = D().Host("Logs/chain/" + std::to_string(link) + ".log");
                std::filesystem::create_directories(chain.parent_path());
                testing_support::MakeLink(next, chain);
                next = chain;
            }
            testing_support::MakeLink(next, log);
            return;
        }
        }
    }
};

TEST_P(MovedLog, IsRefusedBeforeAnythingIsTouched)
{
    const MovedLogCase& c = GetParam();
    if (c.link != LogLink::None && c.link != LogLink::Hard) {
        TAMBORELS_NEEDS_LINKS();
    }
    std::vector<Entry> old = {File("old.jpg", "old jpeg"), File("COVER.JPG", "old cover")};
    if (c.withMasks) {
        old.push_back(File("Masks/fine/star.png", "old star"));
        old.push_back(File("Masks/fine/deeper/moon.png", "old moon"));
    }
    OldInstallation(Library, old);
    fixtures::Write(D().Host(Library), {fixtures::Folder(".tamborels-unpacking")});
    if (c.link != LogLink::None) MakeLogLink(c);
    if (c.label == std::string("throughALinkToMasks")) {
        TAMBORELS_NEEDS_LINKS();
        testing_support::MakeFolderLink(D().Host(Library + "/Masks"), D().Host("ToMasks"));
    }
    AddPack("pack.tar", "A");
    const std::map<std::string, std::string> before = DriveD();
    std::string log = c.log;
    if (log.starts_with("<drive>")) log = D().Root().string() + log.substr(7);

    const Started started = Start({"/VERYSILENT", "/LOG=" + log});

    EXPECT_EQ(started.exitCode, 5);
    EXPECT_EQ(DriveD(), before) << "nothing moved, and no log written over a file of the user's";
    EXPECT_NE(started.standardError.find("The install log " + log + " " + c.told), std::string::npos)
        << started.standardError;
    EXPECT_NE(started.standardError.find("Choose a log outside the target's \"Masks\" folder and JPEG files."),
              std::string::npos)
        << started.standardError;
}

const std::string InMasks = "lies in the folder " + LibraryText + "Masks";
const std::string AmongJpegFiles = "lies among the JPEG files of " + LibraryText;
const std::string InUnpacking = "lies in the setup's own folder " + LibraryText + ".tamborels-unpacking";
const std::string BecomesMasks = "would be the folder " + LibraryText + "Masks";

INSTANTIATE_TEST_SUITE_P(
    Logs, MovedLog,
    testing::Values(
        Named("inMasks", "D:\\Mervadex\\Library\\Tamborels\\Masks\\install.log", InMasks),
        Named("deeperInMasksSpeltWithDotDot", "D:\\Mervadex\\Library\\Tamborels\\Masks\\fine\\..\\fine\\install.log",
              InMasks),
        Named("inMasksAsAHostPath", "<drive>/Mervadex/Library/Tamborels/Masks/install.log", InMasks),
        Named("aJpegFileOfTheUsers", "D:\\Mervadex\\Library\\Tamborels\\old.jpg", AmongJpegFiles),
        Named("aJpegNameInCapitals", "d:\\Mervadex\\Library\\Tamborels\\NEW.JPG", AmongJpegFiles),
        Named("theNameDotJpgAlone", "D:\\Mervadex\\Library\\Tamborels\\.jpg", AmongJpegFiles),
        Named("aJpegFileWithATrailingDot", "D:\\Mervadex\\Library\\Tamborels\\old.jpg.", AmongJpegFiles),
        Named("aJpegFileWithTrailingDotsAndBlanks", "D:\\Mervadex\\Library\\Tamborels\\old.jpg. .", AmongJpegFiles),
        Named("aJpegFilesDataStream", "D:\\Mervadex\\Library\\Tamborels\\old.jpg::$DATA", AmongJpegFiles),
        Named("theNameMasksWhereThereIsNone", "D:\\Mervadex\\Library\\Tamborels\\masks", BecomesMasks, false),
        Named("inTheUnpackingFolder", "D:\\Mervadex\\Library\\Tamborels\\.tamborels-unpacking\\install.log",
              InUnpacking),
        Named("throughALinkToMasks", "D:\\ToMasks\\install.log", InMasks),
        Linked("aLinkToAMask", LogLink::Symbolic, Library + "/Masks/fine/star.png", InMasks),
        Linked("aLinkToAJpegFile", LogLink::Symbolic, Library + "/old.jpg", AmongJpegFiles),
        Linked("aChainOfTwoLinksToAJpegFile", LogLink::ChainOfTwo, Library + "/COVER.JPG", AmongJpegFiles),
        Linked("aLinkToAMasksThatIsNotThereYet", LogLink::Symbolic, Library + "/Masks", BecomesMasks, false),
        Linked("aLinkIntoTheUnpackingFolder", LogLink::Symbolic, Library + "/.tamborels-unpacking/install.log",
               InUnpacking),
        Linked("aHardLinkToAJpegFile", LogLink::Hard, Library + "/old.jpg",
               "is another name of a JPEG file of " + LibraryText),
        Linked("aHardLinkToAMask", LogLink::Hard, Library + "/Masks/fine/star.png",
               "is another name of a file in " + LibraryText + "Masks"),
        Linked("aHardLinkToAMaskTwoFoldersDown", LogLink::Hard, Library + "/Masks/fine/deeper/moon.png",
               "is another name of a file in " + LibraryText + "Masks"),
        Named("aJpegFilesStreamAfterADotAndABlank", "D:\\Mervadex\\Library\\Tamborels\\old.jpg. :notes",
              AmongJpegFiles),
        Named("aStreamOfAMaskAfterADot", "D:\\Mervadex\\Library\\Tamborels\\Masks\\fine\\star.png.:s", InMasks),
        Linked("aLinkThatLeadsRoundInACircle", LogLink::Circle, {},
               "cannot be followed to the file it really is"),
        Linked("aChainOfLinksLongerThanAnyHostFollowsToAJpegFile", LogLink::LongerThanAnyHostFollows,
               Library + "/old.jpg", "cannot be followed to the file it really is")),
    testing_support::NamedByLabel());

// A log that is a link to a plain log file elsewhere is that file, and the run writes it.
TEST_F(UnattendedSetup, ALogThatLinksToALogFileElsewhereIsWritten)
{
    TAMBORELS_NEEDS_LINKS();
    OldInstallation(Library, OldContent);
    AddPack("pack.tar", "A");
    testing_support::WriteFile(D().Host("Logs/runs/setup.log"), "an older run's lines\n");
    testing_support::MakeLink(D().Host("Logs/runs/setup.log"), D().Host("Logs/install.log"));

    const Started started = Start({"/VERYSILENT", "/LOG=D:\\Logs\\install.log"});

    EXPECT_EQ(started.exitCode, 0) << started.standardError;
    EXPECT_NE(ReadFile(D().Host("Logs/runs/setup.log")).find("Installation finished!"), std::string::npos);
}

// A log that shares only its 64-bit index with a JPEG file of the target (two files on ReFS) is no other
// name of it: the 128-bit ids tell them apart, and the log is written.
TEST_F(UnattendedSetup, ALogThatSharesOnlyA64BitIndexWithAJpegFileOfTheTargetIsWritten)
{
    OldInstallation(Library, OldContent);
    AddPack("pack.tar", "A");
    testing_support::WriteFile(D().Host("Logs/install.log"), "");
    ASSERT_TRUE(win32::ReportFileIndex(u"D:\\Logs\\install.log", 42, win32::FileId128{1}));
    ASSERT_TRUE(win32::ReportFileIndex(win32::AnsiToWide(LibraryText + "old.jpg"), 42, win32::FileId128{2}));

    const Started started = Start({"/VERYSILENT", "/LOG=D:\\Logs\\install.log"});
    win32::ClearReportedFileIndexes();

    EXPECT_EQ(started.exitCode, 0) << started.standardError;
    EXPECT_NE(ReadFile(D().Host("Logs/install.log")).find("Installation finished!"), std::string::npos);
}

// A pack that carries a file where the log is written would replace the run's record of itself.
TEST_F(UnattendedSetup, ALogWhereThePackPlacesAFileIsRefusedBeforeAnythingIsTouched)
{
    OldInstallation(Library, OldContent);
    fixtures::SetupFolder(SetupFolder())
        .AddArchive("pack.tar", Join(fixtures::Pack("A"), {File(Designs + "install.log", "the pack's own file")}));
    const std::map<std::string, std::string> before = DriveD();

    const std::string log = LibraryText + "INSTALL.LOG";

    const Started started = Start({"/VERYSILENT", "/LOG=" + log});

    EXPECT_EQ(started.exitCode, 5);
    std::map<std::string, std::string> after = DriveD();
    ASSERT_TRUE(after.count(Library + "/INSTALL.LOG")) << "the log itself, which tells why";
    EXPECT_NE(after[Library + "/INSTALL.LOG"].find("The install log " + log + " lies where the archive pack.tar places "
                                                   "its member " + Designs + "install.log, which would replace it."),
              std::string::npos)
        << after[Library + "/INSTALL.LOG"];
    EXPECT_TRUE(after[Library + "/INSTALL.LOG"].ends_with(" " + StartRefusedLine + "\n")) << after[Library + "/INSTALL.LOG"];
    EXPECT_TRUE(started.standardError.starts_with("The install log " + log + " lies where the archive pack.tar places"))
        << "whoever started the run learns why it was refused: " << started.standardError;
    after.erase(Library + "/INSTALL.LOG");
    EXPECT_EQ(after, before);
}

// Attended, a folder typed after the log was made: the run finds the log among what it would move.
TEST_F(UnattendedSetup, ALogAmongTheFilesOfATypedTargetStopsTheRunBeforeTheBackup)
{
    OldInstallation("Elsewhere", {File("old.jpg", "old jpeg")});
    AddPack("pack.tar", "A");
    const std::map<std::string, std::string> before = DriveD();

    const Started started = Start({"/LOG=D:\\Elsewhere\\install.jpg"}, {Ok}, [] {
        FMain->eInstallDir->SetText("D:\\Elsewhere");
        FMain->bNext->Click();
    });

    EXPECT_EQ(started.exitCode, 5);
    ASSERT_EQ(started.boxes.size(), 1U);
    EXPECT_TRUE(started.boxes[0].starts_with("The install log D:\\Elsewhere\\install.jpg lies among the JPEG files of "
                                             "D:\\Elsewhere\\, which"))
        << started.boxes[0];
    std::map<std::string, std::string> after = DriveD();
    EXPECT_TRUE(after["Elsewhere/install.jpg"].ends_with(" " + StartRefusedLine + "\n")) << after["Elsewhere/install.jpg"];
    EXPECT_TRUE(after.erase("Elsewhere/install.jpg")) << "the log itself";
    EXPECT_EQ(after, before);
}

// Files that another program holds for a moment, as a virus scanner or the search indexer does: the
// seam makes the first tries of the backup's moves fail as such a holder would.
class HeldFile : public UnattendedSetup {
protected:
    ~HeldFile() override
    {
        for (const auto service : {win32::FileService::Move, win32::FileService::MoveCheck, win32::FileService::Read}) {
            win32::FailNextCalls(service, 0, win32::ErrorSuccess);
        }
    }

    static std::size_t Retries(const Started& started, const std::string& line)
    {
        return static_cast<std::size_t>(std::count(started.log.begin(), started.log.end(), line));
    }

    // Every retry of the run, whatever entry it waited for.
    static Texts RetryLines(const Started& started)
    {
        Texts retries;
        std::copy_if(started.log.begin(), started.log.end(), std::back_inserter(retries),
                     [](const std::string& line) { return line.ends_with("): retrying"); });
        return retries;
    }

    // The line after the message that old content could not be moved: the entry and why.
    static std::string WhyNotMoved(const Started& started)
    {
        const auto message = std::find(started.log.begin(), started.log.end(),
                                       "Message: Old Tamborels could not be moved to " + LibraryBackupText);
        return message == started.log.end() || message + 1 == started.log.end() ? "" : *(message + 1);
    }

    const std::string coverRetry = LibraryText + "cover.jpg is in use by another program (32): retrying";
};

TEST_F(HeldFile, IsWaitedForWithEachRetryLoggedAndTheWindowsServed)
{
    OldInstallation(Library, {File("cover.jpg", "old cover")});
    AddPack("pack.tar", "A");
    win32::FailNextCalls(win32::FileService::Move, 3, win32::ErrorSharingViolation);

    const Started started = Start({"/SILENT", LogSwitch});

    EXPECT_EQ(started.exitCode, 0);
    EXPECT_EQ(Retries(started, coverRetry), 3u);
    // 1.75 s of pauses, the windows served every 50 ms of them.
    EXPECT_GT(started.messageRounds, 30);
    EXPECT_EQ(DriveD(), Merge(fixtures::Under(Library, fixtures::LibraryContent("A")),
                              fixtures::Under(Library + "_OLD", {{"cover.jpg", "old cover"}})));
}

// A holder that comes only once the files were tried, as the commit moves them: the commit stops at
// that file, once its schedule is waited out, and what it made is undone.
TEST_F(HeldFile, HeldForGoodOnlyAsTheCommitMovesItIsUndoneAndNamedInTheLog)
{
    OldInstallation(Library, {File("cover.jpg", "old cover")});
    AddPack("pack.tar", "A");
    const std::map<std::string, std::string> before = DriveD();
    win32::FailNextCalls(win32::FileService::Move, 1000, win32::ErrorSharingViolation);

    const Started started = Start({"/VERYSILENT", LogSwitch});

    EXPECT_EQ(started.exitCode, 3);
    EXPECT_EQ(Retries(started, coverRetry), std::size(win32::HeldFilePauses));
    EXPECT_EQ(WhyNotMoved(started),
              LibraryText + "cover.jpg is in use by another program. Close that program, then start the setup again.");
    EXPECT_TRUE(Contains(started.log, "Nothing was changed."));
    EXPECT_EQ(DriveD(), before) << "the backup folder the commit made is gone again";
}

// A second program that holds a JPEG file open and shares nothing: Windows moves no such file.
TEST_F(HeldFile, ByAProgramThatLetsGoAfterTwoSecondsIsInstalled)
{
    if (!testing_support::HoldersKeepFilesInPlace()) GTEST_SKIP() << "Linux moves a file that another program holds";
    OldInstallation(Library, {File("cover.jpg", "old cover")});
    AddPack("pack.tar", "A");
    const testing_support::FileHolder holder(D().Host(Library + "/cover.jpg"),
                                             {.sharesNothing = true, .letsGoAfter = std::chrono::seconds(2)});

    const Started started = Start({"/VERYSILENT", LogSwitch});

    EXPECT_EQ(started.exitCode, 0);
    EXPECT_GE(Retries(started, coverRetry), 1u);
    EXPECT_EQ(ReadFile(D().Host(Library + "_OLD/cover.jpg")), "old cover");
}

TEST_F(HeldFile, ByAProgramThatNeverLetsGoStopsTheInstallationAndLosesNothing)
{
    if (!testing_support::HoldersKeepFilesInPlace()) GTEST_SKIP() << "Linux moves a file that another program holds";
    // Not remembered as old content: nobody can read it while it is held; it is checked once let go.
    fixtures::Write(D().Host(Library), {File("cover.jpg", "old cover")});
    AddPack("pack.tar", "A");
    testing_support::FileHolder holder(D().Host(Library + "/cover.jpg"),
                                       {.sharesNothing = true, .letsGoAfter = std::nullopt});

    const Started started = Start({"/VERYSILENT", LogSwitch});
    holder.Release();

    EXPECT_EQ(started.exitCode, 3);
    EXPECT_EQ(Retries(started, coverRetry), std::size(win32::HeldFilePauses));
    EXPECT_EQ(ReadFile(D().Host(Library + "/cover.jpg")), "old cover");
}

// An older backup that a program holds for good cannot step aside for the new one: the run waits
// for it once, and the message names it, not the file that could not take its name.
TEST_F(HeldFile, AnOlderBackupHeldByAProgramIsWaitedForOnceAndNamed)
{
    if (!testing_support::HoldersKeepFilesInPlace()) GTEST_SKIP() << "Linux moves a file that another program holds";
    OldInstallation(Library, {File("cover.jpg", "old cover")});
    fixtures::Write(D().Host(Library + "_OLD"), {File("cover.jpg", "older cover")});
    AddPack("pack.tar", "A");
    testing_support::FileHolder holder(D().Host(Library + "_OLD/cover.jpg"),
                                       {.sharesNothing = true, .letsGoAfter = std::nullopt});

    const Started started = Start({"/VERYSILENT", LogSwitch});
    holder.Release();

    EXPECT_EQ(started.exitCode, 3);
    const std::string older = LibraryBackupText + "cover.jpg";
    EXPECT_EQ(RetryLines(started), Texts(7, older + " is in use by another program (32): retrying"));
    EXPECT_EQ(WhyNotMoved(started), older + " is in use by another program. Close that program, then start the setup again.");
    EXPECT_EQ(ReadFile(D().Host(Library + "_OLD/cover.jpg")), "older cover");
}

// Twelve JPEG files held for good, as a program that keeps a whole folder open holds them: the run
// waits out the schedule of the first one only, and ends with nothing changed, naming the first file
// that stayed and why.
TEST_F(HeldFile, ManyHeldForGoodAreWaitedForOnceAndEndTheRunWithNothingChanged)
{
    std::vector<Entry> covers;
    for (int i = 1; i <= 12; ++i) covers.push_back(File("cover" + std::to_string(100 + i) + ".jpg", "old cover"));
    OldInstallation(Library, covers);
    AddPack("pack.tar", "A");
    const std::map<std::string, std::string> before = DriveD();
    win32::FailNextCalls(win32::FileService::Move, 1000, win32::ErrorSharingViolation);

    const Started started = Start({"/VERYSILENT", LogSwitch});

    EXPECT_EQ(started.exitCode, 3);
    const Texts retries = RetryLines(started);
    ASSERT_FALSE(retries.empty());
    EXPECT_EQ(retries, Texts(retries.size(), retries.front())) << "one file alone was waited for";
    // The documented schedule of that one file, seven pauses over about ten seconds, is all the run waited.
    EXPECT_EQ(retries.size(), 7u);
    const std::string first = retries.front().substr(0, retries.front().find(" is in use"));
    EXPECT_EQ(WhyNotMoved(started), first + " is in use by another program. Close that program, then start the setup again.");
    EXPECT_EQ(DriveD(), before);
}

// The archive is opened as every file is: a program that holds it a moment is waited out, and one
// that holds it for good refuses the pack before anything is touched, with its reason.
struct HeldArchiveCase {
    const char* label;
    int failures;
    int exitCode;
    std::size_t retries;
    std::string logged;  // the start of a line of the log
};

class HeldArchive : public HeldFile, public testing::WithParamInterface<HeldArchiveCase> {};

TEST_P(HeldArchive, IsWaitedForAsEveryFileIs)
{
    const HeldArchiveCase& c = GetParam();
    OldInstallation(Library, {File("cover.jpg", "old cover")});
    AddPack("pack.tar", "A");
    const std::map<std::string, std::string> before = DriveD();
    win32::FailNextCalls(win32::FileService::Read, c.failures, win32::ErrorSharingViolation);

    const Started started = Start({"/VERYSILENT", LogSwitch});

    EXPECT_EQ(started.exitCode, c.exitCode);
    EXPECT_EQ(Retries(started, "S:\\setup\\pack.tar is in use by another program (32): retrying"), c.retries);
    EXPECT_TRUE(Contains(started.log, c.logged)) << c.logged;
    if (c.exitCode == 0) {
        EXPECT_EQ(DriveD(), Merge(fixtures::Under(Library, fixtures::LibraryContent("A")),
                                  fixtures::Under(Library + "_OLD", {{"cover.jpg", "old cover"}})));
    } else {
        EXPECT_EQ(DriveD(), before);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Holds, HeldArchive,
    testing::Values(HeldArchiveCase{"forAMoment", 3, 0, 3, "The pack is in place in " + LibraryText},
                    HeldArchiveCase{"forGood", 1000, 7, 7,
                                    "Archive pack.tar: refused before anything was touched, it cannot be read whole: "
                                    "The process cannot access the file because it is being used by another process "
                                    "(error 32)"}),
    testing_support::NamedByLabel());

#if !defined(_WIN32)
// A backup folder that the user may not write in: Linux refuses by the folder's modes, which no
// wait changes, so nothing is retried, and the message says which file stayed and why.
TEST_F(HeldFile, APermissionRefusalOfTheHostIsNotRetried)
{
    OldInstallation(Library, {File("cover.jpg", "old cover")});
    fs::create_directories(D().Host(Library + "_OLD"));
    fs::permissions(D().Host(Library + "_OLD"), fs::perms::owner_read | fs::perms::owner_exec);
    AddPack("pack.tar", "A");
    const std::map<std::string, std::string> before = DriveD();

    Started started;
    {
        const testing_support::ModesEnforced modes;
        started = Start({"/VERYSILENT", LogSwitch});
    }

    EXPECT_EQ(started.exitCode, 3);
    EXPECT_EQ(RetryLines(started), Texts{});
    EXPECT_EQ(WhyNotMoved(started), LibraryText + "cover.jpg: Access is denied (error 5).");
    EXPECT_EQ(DriveD(), before);
}
#endif

}  // namespace
