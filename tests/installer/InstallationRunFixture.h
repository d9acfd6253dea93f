// The installation run's fixture: drives D: (targets) and S: (the setup folder), fresh windows for each run, and the checks every run must pass.
#pragma once

#include "DriveInvariant.h"
#include "InstallLog.h"
#include "Receipts.h"
#include "SetupExitCode.h"
#include "SetupWindows.h"

#include "CapturingTavrelLib.h"
#include "KeptCopies.h"
#include "Packs.h"
#include "ParamLabel.h"
#include "TempDrive.h"
#include "TreeSnapshot.h"

#include "win32/CaseFolding.h"
#include "win32/CodePage.h"
#include "win32/FileContent.h"
#include "win32/FileSearch.h"

#include "vcl/ExtCtrls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace installer_testing {

namespace fs = std::filesystem;
using fixtures::Entry;
using fixtures::File;
using fixtures::Folder;
using fixtures::Link;
using fixtures::Under;
using testing_support::PrintTo;
using testing_support::ReadFile;
using testing_support::Snapshot;
using testing_support::TempDrive;
using vcl::headless::BoxAnswer;
using Files = std::map<std::string, std::string>;
using Texts = std::vector<std::string>;

inline const std::string Library = "Mervadex/Library/Tamborels";
inline const std::string LibraryBackup = "Mervadex/Library/Tamborels_OLD";
inline const std::string Services = "Photo/Apps/Zumix/services/tamborels";
inline const std::string ServicesBackup = "Photo/Apps/Zumix/services/tamborels_OLD";
inline const std::string LibraryBackupText = "Old Tamborels have been copied to D:\\Mervadex\\Library\\Tamborels_OLD\\";
inline const std::string ServicesBackupText =
    "Old Tamborels have been copied to D:\\Photo\\Apps\\Zumix\\services\\tamborels_OLD\\";
inline const std::string Finished = "Installation finished!";

// The one box of a pack refused before anything was touched: the archive, why, and that the disk
// is as it was.
inline std::string Refused(const std::string& archive, const std::string& reason)
{
    return "Error extracting Tar file: " + archive + "\n" + reason + "\nNothing was changed.";
}

// Whether `boxes` is that one box, for `archive`, with a reason that begins with `reasonStart`.
inline testing::AssertionResult IsRefusal(const std::vector<std::string>& boxes, const std::string& archive,
                                          const std::string& reasonStart)
{
    if (boxes.size() != 1) return testing::AssertionFailure() << "not one box: " << testing::PrintToString(boxes);
    const std::string& box = boxes[0];
    if (box.starts_with("Error extracting Tar file: " + archive + "\n" + reasonStart) &&
        box.ends_with(".\nNothing was changed.")) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << box;
}

// An old installation: JPEG files directly in the target (one named in capitals), one in a
// sub-folder, and a "Masks" folder with a sub-folder.
inline const std::vector<Entry> OldJpegFiles{File("old.jpg", "old jpeg"), File("COVER.JPG", "old cover")};
inline const std::vector<Entry> OldMasks{File("Masks/square.png", "old square mask"),
                                  File("Masks/fine/star.png", "old star mask")};

inline std::vector<Entry> Join(std::vector<Entry> first, const std::vector<Entry>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

inline Files Merge(Files first, const Files& second)
{
    for (const auto& [name, content] : second) first[name] = content;
    return first;
}

inline Files AsFiles(const std::vector<Entry>& entries)
{
    Files files;
    for (const Entry& entry : entries) files[entry.path] = entry.content;
    return files;
}

// The archives lying in `folder`, in the order a run installs them: as an NTFS folder lists them,
// by their names' upper case, whatever order the host's folder keeps.
inline Texts ArchivesInInstallOrder(const fs::path& folder)
{
    std::vector<std::pair<std::u16string, std::string>> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".tar") continue;
        std::u16string upper = entry.path().filename().u16string();
        for (char16_t& unit : upper) unit = win32::UpperCaseUnit(unit);
        names.emplace_back(std::move(upper), entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    Texts inOrder;
    for (auto& [upper, name] : names) inOrder.push_back(std::move(name));
    return inOrder;
}

// Drives D: (the targets) and S: (the setup folder), the windows, and the checks every run must pass.
class InstallationRun : public testing::Test {
protected:
    InstallationRun() = default;
    // Drive D: under the host folder `driveBase` instead of the temporary folder.
    explicit InstallationRun(const fs::path& driveBase) : drive_('D', driveBase) {}

    // A setup folder on S: at `folder` ("/"-separated), which the program file names.
    fixtures::SetupFolder& Setup(const std::string& folder = "setup", bool withTar = true)
    {
        setup_.emplace(setupDrive_.Host(folder), withTar);
        programFile_ = "S:\\" + folder + "\\tamborels-setup";
        for (char& c : programFile_) {
            if (c == '/') c = '\\';
        }
        return *setup_;
    }

    // Old content in the target `target`: remembered, so that the run must keep each file in the
    // target or in its backup folder.
    void OldInstallation(const std::string& target, const std::vector<Entry>& entries)
    {
        fixtures::Write(drive_.Host(target), entries);
        for (const Entry& entry : entries) {
            if (entry.kind == Entry::Kind::File) oldFiles_.push_back({target, entry.path, entry.content});
        }
    }

    // An earlier backup of `target`, in its backup folder: remembered too, as every version the
    // user ever had must stay on the disk.
    void EarlierBackup(const std::string& target, const std::vector<Entry>& entries)
    {
        fixtures::Write(drive_.Host(target + "_OLD"), entries);
        for (const Entry& entry : entries) {
            if (entry.kind == Entry::Kind::File) oldFiles_.push_back({target, entry.path, entry.content});
        }
    }

    // What `target` holds now becomes old content for the next run: the JPEG files lying directly
    // in it and everything in its "Masks" folder.
    void RememberTargetAsOld(const std::string& target)
    {
        for (const auto& [path, content] : fixtures::Contents(drive_.Host(target))) {
            const bool directJpeg = path.find('/') == std::string::npos && path.ends_with(".jpg");
            if ((directJpeg || path.starts_with("Masks/")) && content != "<empty folder>") {
                oldFiles_.push_back({target, path, content});
            }
        }
    }

    // From now on each run calls `action` whenever it serves its windows, as what a user does comes
    // in while the run works. Not again while `action` itself serves them.
    void WhileServed(std::function<void()> action) { whileServed_ = std::move(action); }
    // The boxes the run has shown so far, the one open now among them.
    const std::vector<vcl::headless::BoxRecord>& BoxesSoFar() { return windows_->Driver().Boxes(); }
    // The next run's first boxes get these answers, before every other box is answered OK.
    void AnswerFirst(std::vector<BoxAnswer> answers) { firstAnswers_ = std::move(answers); }
    // From now on each run writes an install log; LogLines gives the last run's lines.
    void KeepLog() { logDrive_.emplace('Q'); }
    // The next run must stop part-way with an undo that could not finish (exit 4), leaving the
    // private folder and its journal; without this, a run that ends so fails the test.
    void ExpectUnfinished() { unfinishedExpected_ = true; }
    // The test itself changes the setup folder while the next run works (an archive replaced beside
    // the program): the run's own check that it stays untouched is left to the test.
    void SetupFolderChangesDuringTheRun() { setupChangedByTheTest_ = true; }
    // The lines of the last run's log, without their time stamps.
    Texts LogLines() const
    {
        Texts lines;
        std::istringstream log(ReadFile(logDrive_->Host("install.log")));
        const std::regex stamped(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} (.*))");
        std::smatch parts;
        for (std::string line; std::getline(log, line);) {
            lines.push_back(std::regex_match(line, parts, stamped) ? parts[1].str() : line);
        }
        return lines;
    }

    // Fresh windows, as a new start of the program makes them. FMain shows (choosing its folder),
    // `typed` replaces the folder when given, Next runs the installation with every box answered OK.
    // Returns the texts of the boxes in order.
    Texts Run(const std::optional<std::string>& typed = std::nullopt)
    {
        windows_.reset();
        windows_.emplace();
        if (!programFile_.empty()) windows_->Driver().SetProgramFileName(programFile_);
        if (logDrive_) {
            std::string problem;
            Report.Begin(false, InstallLog::Create("Q:\\install.log", problem));
            EXPECT_EQ(problem, "");
        }
        capture::calls.clear();
        const testing_support::TreeSnapshot setupBefore = Snapshot(setupDrive_.Root());
        const DriveState driveBefore = DriveAsTheRunFindsIt();
        const bool unfinishedExpected = std::exchange(unfinishedExpected_, false);
        const bool setupChangedByTheTest = std::exchange(setupChangedByTheTest_, false);
        const Files archivesBefore = Archives();
        const std::map<std::string, bool> leftoversBefore = LeftoverNamesPresent();
        const Files receiptsBefore = ReceiptsOnD();
        for (const BoxAnswer& answer : std::exchange(firstAnswers_, {})) windows_->Driver().Answer(answer);
        for (int i = 0; i < 12; ++i) windows_->Driver().Answer(BoxAnswer::Press(mrOk));
        // A timer that is due whenever the windows are served: its handler moves the clock on by its interval.
        std::optional<TTimer> serving;
        if (whileServed_) {
            serving.emplace(nullptr);
            serving->SetInterval(1);
            serving->OnTimer = [this, inAction = false](TObject*) mutable {
                windows_->Driver().Advance(1);
                if (inAction) return;
                inAction = true;
                whileServed_();
                inAction = false;
            };
            windows_->Driver().Advance(1);
        }
        bool progressOnShow = false;
        windows_->Driver().Post([&] {
            progressOnShow = fInstalling->Visible() && !FMain->Visible() && fInstalling->Animacio->Active();
        });
        FMain->Show();
        if (typed) FMain->eInstallDir->SetText(*typed);
        FMain->bNext->Click();
        serving.reset();

        EXPECT_TRUE(progressOnShow) << "the progress window, playing, stands in place of the main window while the run works";
        EXPECT_FALSE(fInstalling->Visible());
        EXPECT_FALSE(fInstalling->Animacio->Active());
        EXPECT_FALSE(FMain->Visible());
        EXPECT_TRUE(Application->Terminated());
        EXPECT_TRUE(capture::calls.empty()) << "the log facade stays switched off";
        // A target typed on S: is the setup folder or lies in it: only the archives must stay as they were.
        if (typed && typed->starts_with("S:")) {
            EXPECT_EQ(Archives(), archivesBefore) << "the archives beside the program are untouched";
        } else if (!setupChangedByTheTest) {
            EXPECT_EQ(Snapshot(setupDrive_.Root()), setupBefore) << "the setup folder and its archives are untouched";
        }
        Texts texts;
        for (const vcl::headless::BoxRecord& box : windows_->Driver().Boxes()) {
            // The one question a run may meet: a close request to the main window while the run works.
            const bool question = box.Text == "Exit Installation?";
            EXPECT_EQ(box.Caption, question ? "Confirm" : "Tamborels V2 Setup");
            EXPECT_EQ(box.Type, question ? TMsgDlgType::mtConfirmation : TMsgDlgType::mtCustom);
            EXPECT_EQ(box.Buttons, question ? (Texts{"&Yes", "&No"}) : Texts{"OK"});
            texts.push_back(box.Text);
        }
        EXPECT_TRUE(Report.Ending().has_value()) << "every run ends with its exit code";
        const bool unfinished = Report.Ending() == SetupExitCode::Unfinished;
        ExpectOldOrInstalled(static_cast<int>(Report.Ending().value_or(SetupExitCode::Installed)), unfinishedExpected,
                             driveBefore, DriveAsTheRunFindsIt(), win32::AnsiToWide(FMain->TargetFolder()));
        ExpectNothingOldLost();
        ExpectNoLeftovers(leftoversBefore, unfinished);
        // A run that stopped part-way may have placed the receipt before the step that stopped it.
        if (!unfinished) ExpectReceiptsAsTheRunEnded(receiptsBefore, archivesBefore);
        return texts;
    }

    // Drive D: apart from the receipts, which every run's own check looks after.
    Files DriveD() const { return WithoutReceipts(fixtures::Contents(drive_.Root())); }
    // The receipts in the two known targets, by path on D:, with their text.
    Files ReceiptsOnD() const
    {
        Files receipts;
        for (const std::string& target : {Library, Services}) {
            if (!fs::is_directory(drive_.Host(target))) continue;
            for (const auto& entry : fs::directory_iterator(drive_.Host(target))) {
                const std::string path = target + "/" + entry.path().filename().string();
                if (IsReceipt(path)) receipts[path] = ReadFile(entry.path());
            }
        }
        return receipts;
    }
    const TempDrive& D() const { return drive_; }
    const TempDrive& S() const { return setupDrive_; }

private:
    struct OldFile {
        std::string target, path, content;
    };

    // The archives beside the program, by name, with their bytes.
    Files Archives() const
    {
        Files archives;
        if (!setup_) return archives;
        for (const std::string& name : ArchivesInInstallOrder(setup_->Folder())) {
            archives[name] = ReadFile(setup_->Folder() / name);
        }
        return archives;
    }

    void ExpectNothingOldLost() const
    {
        for (const OldFile& old : oldFiles_) {
            EXPECT_TRUE(testing_support::KeptInTargetOrBackup(drive_.Host(old.target), drive_.Host(old.target + "_OLD"),
                                                              old.path, old.content))
                << old.target << "/" << old.path << " (" << old.content << ") was lost";
        }
    }

    // The names that the unpacking could leave in a target, each as it stood before the run.
    std::map<std::string, bool> LeftoverNamesPresent() const
    {
        std::map<std::string, bool> present;
        for (const std::string& target : {Library, Services}) {
            std::vector<std::string> names{"mx5300alfa", ".tamborels-unpacking"};
            if (setup_) {
                for (const std::string& archive : ArchivesInInstallOrder(setup_->Folder())) names.push_back(archive);
            }
            for (const std::string& name : names) {
                present[target + "/" + name] = fs::exists(fs::symlink_status(drive_.Host(target + "/" + name)));
            }
        }
        return present;
    }

    // Nothing of the unpacking is left in a target: no such name that was not there before the run,
    // but the private folder of a run that stopped part-way (`unfinished`), which the next one takes up.
    void ExpectNoLeftovers(const std::map<std::string, bool>& before, bool unfinished) const
    {
        for (const auto& [name, present] : LeftoverNamesPresent()) {
            if (unfinished && name.ends_with(std::string("/") + PrivateArea::Name)) continue;
            EXPECT_FALSE(present && !before.at(name)) << name << " was left behind";
        }
    }

    // Drive D: and, where a known folder or its backup is reached through a link that leads off the
    // drive, what lies where it leads: every place a run may change.
    DriveState DriveAsTheRunFindsIt() const
    {
        DriveState state = StateOf(drive_.Root());
        const fs::path root = fs::weakly_canonical(drive_.Root());
        for (const std::string& folder : {Library, LibraryBackup, Services, ServicesBackup}) {
            std::error_code error;
            const fs::path real = fs::canonical(drive_.Host(folder), error);
            const bool onTheDrive = !real.lexically_relative(root).string().starts_with("..");
            if (error || onTheDrive) continue;
            for (const auto& [path, entry] : StateOf(real)) state["(" + real.string() + ")/" + path] = entry;
        }
        return state;
    }

    // The text of the file `path` (a Windows path), read as the program reads.
    static std::string TextOf(const WideString& path)
    {
        const auto file = win32::OpenFileContent(path);
        std::string text(file ? file->Size() : 0, '\0');
        if (file) file->Read(reinterpret_cast<std::uint8_t*>(text.data()), text.size());
        return text;
    }

    // A run that installed leaves one receipt in its target, naming each archive beside the program
    // with its SHA-256 and size; any other run leaves no receipt that was not there before it.
    void ExpectReceiptsAsTheRunEnded(const Files& before, const Files& archives) const
    {
        const Files after = ReceiptsOnD();
        if (Report.Ending() != SetupExitCode::Installed) {
            for (const auto& [path, text] : after) EXPECT_TRUE(before.contains(path)) << path << " is a receipt of a run that failed";
            return;
        }
        // Looked for as the program looks, so that a target typed in any form on any drive is found.
        const WideString target = win32::AnsiToWide(FMain->TargetFolder());
        std::vector<WideString> names;
        win32::FindHandle search;
        win32::TSearchRec entry;
        for (bool found = win32::FindFirst(target + u"tamborels-pack-*.receipt", win32::faAnyFile, search, entry); found;
             found = win32::FindNext(search, entry)) {
            names.push_back(entry.Name);
        }
        ASSERT_EQ(names.size(), 1u) << "receipts in " << FMain->TargetFolder();
        const std::string receipt = win32::WideToAnsi(names[0]);
        const std::string text = TextOf(target + names[0]);
        EXPECT_TRUE(text.starts_with("Tamborels V2 Setup receipt\npack: " + receipt.substr(15, 16))) << text;
        for (const auto& [name, bytes] : archives) {
            EXPECT_NE(text.find("\n" + ArchiveLineStart(bytes)), std::string::npos) << name << " in " << text;
        }
    }

    TempDrive drive_{'D'};
    TempDrive setupDrive_{'S'};
    std::optional<TempDrive> logDrive_;
    std::function<void()> whileServed_;
    std::vector<BoxAnswer> firstAnswers_;
    std::optional<SetupWindows> windows_;
    std::string programFile_;
    std::optional<fixtures::SetupFolder> setup_;
    std::vector<OldFile> oldFiles_;
    bool unfinishedExpected_ = false;
    bool setupChangedByTheTest_ = false;
};

}  // namespace installer_testing
