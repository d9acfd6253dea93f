// RunAndCheck: the case's drives, the unattended run on the headless driver with a real tar, and the invariants, told through GoogleTest's checks.
#include "FuzzedInstallation.h"

#include "NamePieces.h"
#include "PackModel.h"

#include "DriveInvariant.h"
#include "PackLayout.h"
#include "Receipts.h"
#include "SetupEntry.h"
#include "SetupWindows.h"

#include "CapturingTavrelLib.h"
#include "KeptCopies.h"
#include "Links.h"
#include "Packs.h"
#include "TempDrive.h"
#include "TemporaryFolderSeam.h"

#include "win32/CaseFolding.h"
#include "win32/CodePage.h"
#include "win32/FaultSeam.h"
#include "win32/LastError.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <regex>
#include <sstream>

namespace installation_fuzzing {

namespace {

namespace fs = std::filesystem;
using fixtures::Entry;
using installer_testing::DriveState;
using installer_testing::StateOf;
using testing_support::ReadFile;
using testing_support::TempDrive;
using Kind = fixtures::TarMember::Kind;

// `relative` ("/"-separated) on `drive` as Windows spells it.
std::string Windows(char drive, const std::string& relative)
{
    std::string path = std::string(1, drive) + ":\\" + relative;
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    return path;
}

// Where the case's log goes: the /LOG word, and the file it writes, by its drive-relative path.
struct LogWhere {
    std::optional<std::string> word;
    std::string onD;       // on drive D:
    std::string onS;       // on drive S:
    std::string inTarget;  // relative to the target, where it lies there
    std::string link;      // on drive D:, a link the log is opened through
};

LogWhere LogOf(const InstallationCase& installation)
{
    const std::string target = installation.Target();
    LogWhere log;
    switch (installation.log) {
    case LogPlace::None: return log;
    case LogPlace::TempFolder: log.word = "/LOG"; return log;
    case LogPlace::SetupDrive: log.onS = "setup.log"; break;
    case LogPlace::InSetupFolder: log.onS = "setup/setup.log"; break;
    case LogPlace::BesideTarget: log.onD = target.substr(0, target.rfind('/') + 1) + installation.logName; break;
    case LogPlace::InTarget:
    case LogPlace::TargetJpeg: log.inTarget = installation.logName; break;
    case LogPlace::InMasks: log.inTarget = "Masks/" + installation.logName; break;
    case LogPlace::LinkIntoTarget:
        log.inTarget = installation.logName;
        log.link = "logs/setup.log";
        break;
    }
    if (!log.inTarget.empty()) log.onD = target + "/" + log.inTarget;
    const std::string opened = !log.link.empty() ? Windows('D', log.link)
                               : !log.onS.empty() ? Windows('S', log.onS)
                                                  : Windows('D', log.onD);
    log.word = "/LOG=" + opened;
    return log;
}

std::set<std::string> LeftOut(const std::string& path)
{
    if (path.empty()) return {};
    return {path};
}

// `state` without the target, its backup folder and what lies in them.
DriveState OutsideOf(DriveState state, const InstallationCase& installation)
{
    for (const std::string& folder : {installation.Target(), installation.Backup()}) {
        std::erase_if(state, [&](const auto& entry) { return entry.first == folder || entry.first.starts_with(folder + "/"); });
    }
    return state;
}

// The temporary folder's entries but the logs that a bare /LOG makes there.
DriveState WithoutTemporaryLogs(DriveState state)
{
    static const std::regex log(R"(temp/Tamborels V2 Setup Log \d{4}-\d\d-\d\d #\d{3,}\.txt)");
    std::erase_if(state, [](const auto& entry) { return std::regex_match(entry.first, log); });
    return state;
}

bool TopLevelJpeg(const std::string& path)
{
    return path.find('/') == std::string::npos && Folded(path).ends_with(".JPG");
}

bool InMasks(const std::string& path) { return path.starts_with("Masks/"); }

// The entries under `folder` at `pieces`, each name matched as Windows matches it, case aside.
void FindFolded(const fs::path& folder, const std::vector<std::string>& pieces, std::size_t level,
                std::vector<fs::path>& found)
{
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (Folded(it->path().filename().string()) != Folded(pieces[level])) continue;
        if (level + 1 == pieces.size()) {
            found.push_back(it->path());
        } else if (fs::is_directory(it->symlink_status())) {
            FindFolded(it->path(), pieces, level + 1, found);
        }
    }
}

// What the host entry at `path` is: its kind, then a file's bytes or a link's target.
std::string EntryAt(const fs::path& path)
{
    const fs::file_status status = fs::symlink_status(path);
    if (fs::is_symlink(status)) return "link -> " + fs::read_symlink(path).string();
    if (fs::is_directory(status)) return "folder";
    if (fs::is_regular_file(status)) return "file " + ReadFile(path);
    return "other";
}

std::string Expected(const PlacedEntry& entry)
{
    switch (entry.kind) {
    case Kind::Folder: return "folder";
    case Kind::SymbolicLink: return "link -> " + entry.content;
    default: return "file " + entry.content;
    }
}

std::string Expected(const Entry& entry)
{
    return entry.kind == Entry::Kind::Link ? "link -> " + entry.content : "file " + entry.content;
}

// The drives of one case, written out, and the setup run on them.
class CaseDrives {
public:
    explicit CaseDrives(const InstallationCase& installation) : installation_(installation), log_(LogOf(installation))
    {
        const std::string target = installation.Target();
        fs::create_directories(d_.Host(target));
        fixtures::Write(d_.Host(target), installation.oldTarget);
        if (installation.otherTargetToo) {
            // The services folder wins over the library folder: beside a library target only its parent can lie.
            const std::string other = installation.servicesLayout ? LibraryTarget : "Photo/Apps/Zumix/services";
            fixtures::Write(d_.Host(other), {fixtures::File("other.jpg", "the other folder's"),
                                             fixtures::File("Masks/other.png", "the other folder's mask")});
        }
        if (installation.backupFolder) {
            fs::create_directories(d_.Host(installation.Backup()));
            fixtures::Write(d_.Host(installation.Backup()), installation.oldBackup);
        }
        fixtures::Write(d_.Root(), {fixtures::File(Outside + "/victim.txt", "the user's, outside everything")});
        if (!log_.link.empty()) {
            fs::create_directories(d_.Host(log_.link).parent_path());
            testing_support::MakeLink(d_.Host(log_.onD), d_.Host(log_.link));
        }
        const fixtures::SetupFolder setup(s_.Host("setup"));
        for (const Archive& archive : installation.archives) {
            fixtures::WriteTar(setup.Folder() / archive.name, [&](const auto& add) {
                for (const fixtures::TarMember& member : archive.members) add(member);
            });
        }
        fs::create_directories(t_.Host("temp"));
    }

    // The setup's exit code as whoever started it reads it, and the target as the run read it.
    int Run(const std::optional<FailurePoint>& failure)
    {
        std::vector<std::string> words{"/VERYSILENT"};
        if (log_.word) words.push_back(*log_.word);
        const testing_support::TemporaryFolderSeam temporary(t_.Host("temp"));
        installer_testing::SetupWindows windows;
        windows.Driver().SetProgramFileName("S:\\setup\\tamborels-setup");
        if (failure) win32::FailCallsAfter(failure->service, failure->skip, failure->count, failure->error);
        // What a silent run tells its starter goes with the report, not on the fuzzer's own output.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int code = RunSetup(words);
        output_ += testing::internal::GetCapturedStderr();
        output_ += testing::internal::GetCapturedStdout();
        if (failure) win32::FailNextCalls(failure->service, 0, win32::ErrorSuccess);
        target_ = win32::AnsiToWide(FMain->TargetFolder());
        capture::calls.clear();
        endings_.push_back(code);
        return code;
    }

    DriveState StateOfD() const { return StateOf(d_.Root(), LeftOut(log_.onD)); }
    DriveState StateOfS() const { return StateOf(s_.Root(), LeftOut(log_.onS)); }
    DriveState StateOfT() const { return WithoutTemporaryLogs(StateOf(t_.Root())); }
    const WideString& TargetAsRead() const { return target_; }
    fs::path Target() const { return d_.Host(installation_.Target()); }
    fs::path Backup() const { return d_.Host(installation_.Backup()); }
    fs::path PrivateFolder() const { return Target() / PrivateFolderName; }
    DriveState WithoutPrivateFolder(DriveState state) const
    {
        const std::string area = installation_.Target() + "/" + PrivateFolderName;
        std::erase_if(state, [&](const auto& entry) { return entry.first == area || entry.first.starts_with(area + "/"); });
        return state;
    }
    const LogWhere& Log() const { return log_; }
    // The archives beside the program in the order the run takes them: as an NTFS folder lists them,
    // by their names' upper case, then by the names themselves, whatever order the host keeps.
    std::vector<std::string> ArchivesInRunOrder() const
    {
        std::vector<std::pair<std::u16string, std::u16string>> names;
        for (const auto& entry : fs::directory_iterator(s_.Host("setup"))) {
            if (Folded(entry.path().extension().string()) != ".TAR") continue;
            const std::u16string name = win32::AnsiToWide(entry.path().filename().string());
            std::u16string upper = name;
            for (char16_t& unit : upper) unit = win32::UpperCaseUnit(unit);
            names.emplace_back(std::move(upper), name);
        }
        std::sort(names.begin(), names.end());
        std::vector<std::string> inOrder;
        for (const auto& [upper, name] : names) inOrder.push_back(win32::WideToAnsi(name));
        return inOrder;
    }

    // The endings and the log's lines, for a report.
    std::string Told() const
    {
        std::string told = "exit codes:";
        for (const int code : endings_) told += " " + std::to_string(code);
        if (!output_.empty()) told += "\noutput:\n" + output_;
        std::vector<fs::path> logs;
        if (!log_.onD.empty()) logs.push_back(d_.Host(log_.onD));
        if (!log_.onS.empty()) logs.push_back(s_.Host(log_.onS));
        std::error_code error;
        for (fs::directory_iterator it(t_.Host("temp"), error), end; !error && it != end; it.increment(error)) {
            logs.push_back(it->path());
        }
        for (const fs::path& log : logs) {
            if (fs::is_regular_file(log)) told += "\nlog " + log.string() + ":\n" + ReadFile(log);
        }
        return told;
    }

private:
    const InstallationCase& installation_;
    LogWhere log_;
    TempDrive d_{'D'};
    TempDrive s_{'S'};
    TempDrive t_{'T'};
    WideString target_;
    std::vector<int> endings_;
    std::string output_;
};

// Every file the user had is in the target or the backup folder, byte for byte, but those that the
// pack that installed replaced: its own in their place, and the earlier receipts, which its receipt replaces.
void ExpectNothingOfTheUsersLost(const InstallationCase& installation, const CaseDrives& drives, const PackModel& pack,
                                 bool installed)
{
    for (const Entry& old : installation.oldTarget) {
        if (old.kind != Entry::Kind::File) continue;
        const bool backedUp = TopLevelJpeg(old.path) || InMasks(old.path);
        if (installed && (installer_testing::IsReceipt(old.path) || (!backedUp && pack.placed.contains(Folded(old.path))))) {
            continue;
        }
        EXPECT_TRUE(testing_support::KeptInTargetOrBackup(drives.Target(), drives.Backup(), old.path, old.content))
            << "the user's " << old.path << " was lost";
    }
    for (const Entry& older : installation.oldBackup) {
        EXPECT_TRUE(testing_support::KeptInTargetOrBackup(drives.Backup(), drives.Backup(), older.path, older.content))
            << "the older backup " << older.path << " was lost";
    }
}

// An installation that ended with 0: every entry of the pack in place with its content, the old JPEG
// files and Masks in the backup under their own names, and nothing else new in the target (but the
// setup's private folder where `areaLeft`).
void ExpectThePackInPlace(const InstallationCase& installation, const CaseDrives& drives, const PackModel& pack,
                          bool areaLeft)
{
    for (const std::string& member : pack.cannotStand) ADD_FAILURE() << "installed, though " << member;
    for (const auto& [key, entry] : pack.placed) {
        std::vector<fs::path> found;
        FindFolded(drives.Target(), Pieces(entry.path), 0, found);
        if (found.size() != 1) {
            ADD_FAILURE() << entry.path << " is " << found.size() << " entries in the target, not one";
            continue;
        }
        EXPECT_EQ(EntryAt(found[0]), Expected(entry)) << entry.path << " is not in place";
    }
    for (const Entry& old : installation.oldTarget) {
        if (old.kind != Entry::Kind::File || !(TopLevelJpeg(old.path) || InMasks(old.path))) continue;
        EXPECT_EQ(EntryAt(drives.Backup() / old.path), Expected(old)) << old.path << " is not in the backup folder";
    }
    // The backup folder holds the user's files alone, each under its name or a numbered one.
    std::error_code none;
    for (auto it = fs::recursive_directory_iterator(drives.Backup(), none); it != fs::recursive_directory_iterator(); ++it) {
        if (fs::is_directory(it->symlink_status())) continue;
        const std::string entry = EntryAt(it->path());
        const auto users = [&](const Entry& old) { return entry == Expected(old); };
        EXPECT_TRUE(std::any_of(installation.oldTarget.begin(), installation.oldTarget.end(), users) ||
                    std::any_of(installation.oldBackup.begin(), installation.oldBackup.end(), users))
            << it->path().lexically_relative(drives.Backup()).generic_string()
            << " is in the backup folder, and is none of the user's: " << entry;
    }
    if (pack.unmodelled) return;
    for (auto it = fs::recursive_directory_iterator(drives.Target()); it != fs::recursive_directory_iterator(); ++it) {
        const std::string path = it->path().lexically_relative(drives.Target()).generic_string();
        if (areaLeft && path == PrivateFolderName) it.disable_recursion_pending();
        if (fs::is_directory(it->symlink_status())) continue;
        if (installer_testing::IsReceipt(path) || path == drives.Log().inTarget || pack.placed.contains(Folded(path))) {
            continue;
        }
        const bool kept = std::any_of(installation.oldTarget.begin(), installation.oldTarget.end(), [&](const Entry& old) {
            return old.path == path && !TopLevelJpeg(old.path) && !InMasks(old.path) && EntryAt(it->path()) == Expected(old);
        });
        EXPECT_TRUE(kept) << path << " is in the target, neither the pack's nor the user's: " << EntryAt(it->path());
    }
}

// The run, then every invariant, each broken one as a failure of GoogleTest's.
// What a run that ended with `ending` left, against the drives as they were (`d`, `s`, `t`): the
// setup's private folder left aside where `areaLeft`.
void ExpectAfterTheRun(const InstallationCase& installation, const CaseDrives& drives, const PackModel& pack, int ending,
                       const DriveState& d, const DriveState& s, const DriveState& t, bool areaLeft)
{
    const bool installed = ending == static_cast<int>(SetupExitCode::Installed);
    EXPECT_TRUE(drives.StateOfS() == s) << "drive S: changed" << installer_testing::DifferencesOf(s, drives.StateOfS());
    EXPECT_TRUE(drives.StateOfT() == t) << "the temporary folder changed"
                                        << installer_testing::DifferencesOf(t, drives.StateOfT());
    const DriveState outside = OutsideOf(d, installation), outsideAfter = OutsideOf(drives.StateOfD(), installation);
    EXPECT_TRUE(outsideAfter == outside) << "drive D: changed outside the target and its backup folder"
                                         << installer_testing::DifferencesOf(outside, outsideAfter);
    ExpectNothingOfTheUsersLost(installation, drives, pack, installed);
    if (installed) ExpectThePackInPlace(installation, drives, pack, areaLeft);
}

// The run, then every invariant, each broken one as a failure of GoogleTest's. A planted failure may
// leave work for the next run, which runs with nothing failing: a commit stopped part-way (4), which it
// finishes or undoes, so that the two leave the old installation or the new one; or the setup's own
// private folder, which a failed removal kept beside the old installation or the new one, and which
// it takes away. Nothing else of a run may stay.
int RunAndExpect(const InstallationCase& installation, CaseDrives& drives)
{
    const PackModel pack = ModelOf(installation, drives.ArchivesInRunOrder());
    const DriveState d = drives.StateOfD(), s = drives.StateOfS(), t = drives.StateOfT();

    int ending = drives.Run(installation.failure);
    if (ending == static_cast<int>(SetupExitCode::Unfinished) && installation.failure) {
        installer_testing::ExpectOldOrInstalled(ending, true, d, drives.StateOfD(), drives.TargetAsRead());
        ending = drives.Run(std::nullopt);
        installer_testing::ExpectOldOrInstalled(ending, false, d, drives.StateOfD(), drives.TargetAsRead());
        ExpectAfterTheRun(installation, drives, pack, ending, d, s, t, false);
        return ending;
    }
    const bool areaLeft = installation.failure && installation.failure->service == win32::FileService::RemoveFolder &&
                          fs::exists(fs::symlink_status(drives.PrivateFolder()));
    if (!areaLeft) {
        installer_testing::ExpectOldOrInstalled(ending, false, d, drives.StateOfD(), drives.TargetAsRead());
        ExpectAfterTheRun(installation, drives, pack, ending, d, s, t, false);
        return ending;
    }
    const DriveState after = drives.WithoutPrivateFolder(drives.StateOfD());
    if (ending == static_cast<int>(SetupExitCode::Installed)) {
        // The next run installs again, over this installation: only that it takes the folder away is its to show.
        ExpectAfterTheRun(installation, drives, pack, ending, d, s, t, true);
        ending = drives.Run(std::nullopt);
        EXPECT_EQ(ending, static_cast<int>(SetupExitCode::Installed)) << "the run after an installation";
        installer_testing::ExpectOldOrInstalled(ending, false, after, drives.StateOfD(), drives.TargetAsRead());
        return ending;
    }
    EXPECT_TRUE(after == d) << "the run ended with " << ending << " and changed drive D:"
                            << installer_testing::DifferencesOf(d, after);
    ending = drives.Run(std::nullopt);
    installer_testing::ExpectOldOrInstalled(ending, false, d, drives.StateOfD(), drives.TargetAsRead());
    ExpectAfterTheRun(installation, drives, pack, ending, d, s, t, false);
    return ending;
}

}  // namespace

CheckedRun RunAndCheck(const InstallationCase& installation)
{
    testing::TestPartResultArray failures;
    CheckedRun checked;
    std::string told;
    {
        const testing::ScopedFakeTestPartResultReporter reporter(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &failures);
        try {
            CaseDrives drives(installation);
            checked.ending = RunAndExpect(installation, drives);
            if (failures.size() > 0) told = drives.Told();
        } catch (const std::exception& error) {
            ADD_FAILURE() << "escaped the run or its checks: " << error.what();
        }
    }
    if (failures.size() == 0) return checked;
    std::ostringstream report;
    for (int i = 0; i < failures.size(); ++i) {
        const testing::TestPartResult& failure = failures.GetTestPartResult(i);
        report << (failure.file_name() ? failure.file_name() : "?") << ":" << failure.line_number() << ": "
               << failure.message() << "\n";
    }
    report << told;
    checked.broken = report.str();
    return checked;
}

}  // namespace installation_fuzzing
