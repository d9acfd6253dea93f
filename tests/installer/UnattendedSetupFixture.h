// The setup started with switches on fresh windows, drives D: and S:, and what each start did: the fixture of the unattended tests.
#pragma once

#include "DriveInvariant.h"
#include "Receipts.h"
#include "SetupEntry.h"
#include "SetupExitCode.h"
#include "SetupWindows.h"

#include "KeptCopies.h"
#include "Packs.h"
#include "TempDrive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace unattended_testing {

namespace fs = std::filesystem;
using fixtures::Entry;
using fixtures::File;
using installer_testing::SetupWindows;
using installer_testing::WithoutReceipts;
using testing_support::ReadFile;
using testing_support::TempDrive;
using vcl::headless::BoxAnswer;
using Texts = std::vector<std::string>;

inline const std::string Library = "Mervadex/Library/Tamborels";
inline const std::string Services = "Photo/Apps/Zumix/services/tamborels";
inline const std::string LibraryText = "D:\\Mervadex\\Library\\Tamborels\\";
inline const std::string LibraryBackupText = "D:\\Mervadex\\Library\\Tamborels_OLD\\";
inline const std::string LogSwitch = "/LOG=S:\\setup.log";
inline const BoxAnswer Ok = BoxAnswer::Press(mrOk);
inline const std::string NotReady =
    "the target was not ready, or the run stopped before it changed anything (a file the run moves held by another "
    "program, an earlier receipt that cannot go, a folder or file of yours where the pack places the other kind, the "
    "target folder not lockable, readable or too deep, the setup's private folder blocked, a journal it cannot follow "
    "or write, a step that failed and was undone, or an error); nothing changed";
// The log's last line after a refused start, whichever of its causes: each is named.
inline const std::string StartRefusedLine =
    "Exit code 5: the start was refused: a switch the setup does not understand, an install log it cannot or may not "
    "write (one among what the run moves or places), or windows where no one can see them; nothing changed";
inline const std::vector<Entry> OldContent{File("old.jpg", "old jpeg"), File("COVER.JPG", "old cover"),
                                    File("Masks/square.png", "old mask")};
inline const std::string Designs = "mx5300alfa/services/tamborels/designs/";
inline const std::string PackRefused =
    "the pack cannot be installed (the archives beside the program could not be read to their end, or an archive "
    "failed the checks, or could not be copied or unpacked in the setup's "
    "private folder, before anything was changed); "
    "nothing changed";

inline std::vector<Entry> Join(std::vector<Entry> first, const std::vector<Entry>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// What one start of the setup did.
struct Started {
    int exitCode = -1;
    Texts boxes;
    Texts log;  // the log's lines without their time stamps
    std::string standardOutput;
    std::string standardError;
    bool mainWindowShown = false;
    bool progressWindowShown = false;
    int messageRounds = 0;  // how often the windows' messages were handled
};

// Drives D: and S: with a setup folder on S:; each start of the setup checks that no old file was lost
// and that every line of the log carries its time.
class UnattendedSetup : public testing::Test {
public:
    UnattendedSetup() { fs::create_directories(setupFolder_); }

    void OldInstallation(const std::string& target, const std::vector<Entry>& entries)
    {
        fixtures::Write(drive_.Host(target), entries);
        for (const Entry& entry : entries) oldFiles_.push_back({target, entry.path, entry.content});
    }

    void AddPack(const std::string& name, const std::string& tag)
    {
        fixtures::SetupFolder(setupFolder_).AddArchive(name, fixtures::Pack(tag));
    }

    std::map<std::string, std::string> DriveD() const { return WithoutReceipts(fixtures::Contents(drive_.Root())); }
    const TempDrive& D() const { return drive_; }
    const fs::path& SetupFolder() const { return setupFolder_; }
    // The next start must stop part-way with an undo that could not finish (exit 4), leaving the
    // private folder and its journal; without this, a start that ends so fails the test.
    void ExpectUnfinished() { unfinishedExpected_ = true; }

protected:
    // Starts the setup with `words` on fresh windows; `whileRunning` runs when messages are first
    // handled (in the main window's loop, or in the run), and the boxes get `answers` in turn.
    Started Start(const Texts& words, const std::vector<BoxAnswer>& answers = {},
                  const std::function<void()>& whileRunning = {})
    {
        SetupWindows windows;
        windows.Driver().SetProgramFileName("S:\\setup\\tamborels-setup");
        for (const BoxAnswer& answer : answers) windows.Driver().Answer(answer);
        const std::set<std::string> log = LogOnDriveD(words);
        const installer_testing::DriveState before = installer_testing::StateOf(drive_.Root(), log);
        const bool unfinishedExpected = std::exchange(unfinishedExpected_, false);
        Started started;
        windows.Driver().Post([&] {
            started.mainWindowShown = FMain->Visible();
            started.progressWindowShown = fInstalling->Visible();
            if (whileRunning) whileRunning();
        });
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        started.exitCode = RunSetup(words);
        started.standardError = testing::internal::GetCapturedStderr();
        started.standardOutput = testing::internal::GetCapturedStdout();
        for (const vcl::headless::BoxRecord& box : windows.Driver().Boxes()) started.boxes.push_back(box.Text);
        started.messageRounds = windows.Driver().ProcessMessagesCount();
        started.log = LogLines();
        installer_testing::ExpectOldOrInstalled(started.exitCode, unfinishedExpected, before,
                                                installer_testing::StateOf(drive_.Root(), log),
                                                win32::AnsiToWide(FMain->TargetFolder()));
        ExpectNothingOldLost();
        return started;
    }

    Texts LogLines() const
    {
        Texts lines;
        if (!fs::exists(setupDrive_.Host("setup.log"))) return lines;
        std::istringstream log(ReadFile(setupDrive_.Host("setup.log")));
        const std::regex stamped(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} (.*))");
        std::smatch parts;
        for (std::string line; std::getline(log, line);) {
            EXPECT_TRUE(std::regex_match(line, parts, stamped)) << "a log line without its time: " << line;
            lines.push_back(parts[1]);
        }
        return lines;
    }

private:
    struct OldFile {
        std::string target, path, content;
    };

    // Where on drive D: the /LOG of `words` writes, relative to the drive's root, and the file it
    // leads to where it is a link: the run's own record, which is no change of the user's.
    std::set<std::string> LogOnDriveD(const Texts& words) const
    {
        std::set<std::string> paths;
        for (const std::string& word : words) {
            std::string upper = word.substr(0, 5);
            for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            if (upper != "/LOG=") continue;
            std::string path = word.substr(5);
            std::erase(path, '"');
            const std::string root = drive_.Root().string() + "/";
            if (path.size() > 3 && (path[0] == 'D' || path[0] == 'd') && path[1] == ':' && path[2] == '\\') {
                path = path.substr(3);
            } else if (path.starts_with(root)) {
                path = path.substr(root.size());
            } else {
                continue;
            }
            std::replace(path.begin(), path.end(), '\\', '/');
            paths.insert(path);
            std::error_code error;
            const fs::path real = fs::canonical(drive_.Host(path), error);
            if (!error) paths.insert(real.lexically_relative(fs::canonical(drive_.Root())).generic_string());
        }
        return paths;
    }

    void ExpectNothingOldLost() const
    {
        for (const OldFile& old : oldFiles_) {
            EXPECT_TRUE(testing_support::KeptInTargetOrBackup(drive_.Host(old.target),
                                                              drive_.Host(old.target + "_OLD"), old.path, old.content))
                << old.target << "/" << old.path << " was lost";
        }
    }

    TempDrive drive_{'D'};
    TempDrive setupDrive_{'S'};
    fs::path setupFolder_ = setupDrive_.Host("setup");
    std::vector<OldFile> oldFiles_;
    bool unfinishedExpected_ = false;
};

// The log as a silent run writes it: its first line names the switches, its last the exit code.
inline void ExpectLog(const Started& started, const Texts& words, const Texts& middle, int exitCode,
               const std::string& meaning)
{
    ASSERT_GE(started.log.size(), 2U);
    std::string switches;
    for (const std::string& word : words) switches += (switches.empty() ? "" : " ") + word;
    EXPECT_TRUE(started.log.front().starts_with("Tamborels V2 Setup ")) << started.log.front();
    EXPECT_TRUE(started.log.front().ends_with(" started with " + switches)) << started.log.front();
    EXPECT_EQ(Texts(started.log.begin() + 1, started.log.end() - 1), middle);
    EXPECT_EQ(started.log.back(), "Exit code " + std::to_string(exitCode) + ": " + meaning);
}

inline std::map<std::string, std::string> Merge(std::map<std::string, std::string> first,
                                         const std::map<std::string, std::string>& second)
{
    first.insert(second.begin(), second.end());
    return first;
}

inline std::map<std::string, std::string> AsFiles(const std::vector<Entry>& entries)
{
    std::map<std::string, std::string> files;
    for (const Entry& entry : entries) files[entry.path] = entry.content;
    return files;
}

inline bool Contains(const Texts& lines, const std::string& prefix)
{
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.starts_with(prefix); });
}

}  // namespace unattended_testing
