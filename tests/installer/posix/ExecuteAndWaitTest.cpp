// ExecuteAndWait with real children (the shell of Linux hosts): one-second waits, messages between them, failed starts, handler errors, a program ended when its owner goes or its wait fails.
#include "ExecuteAndWait.h"
#include "SetupWindows.h"
#include "ThrowingTimer.h"

#include "ParamLabel.h"
#include "TempDrive.h"

#include "win32/FaultSeam.h"
#include "win32/LastError.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace {

using installer_testing::SetupWindows;
using installer_testing::ThrowingTimer;
using testing_support::PrintTo;
using testing_support::ReadFile;
using testing_support::TempDrive;
using Clock = std::chrono::steady_clock;

long long MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// The shell by its host path, running `script`, quoted as a Windows command line.
std::string Shell(const std::string& script) { return "\"/bin/sh\" -c \"" + script + "\""; }

// Our standard output and error go to a file while the object lives.
class CapturedTerminal {
public:
    explicit CapturedTerminal(const std::filesystem::path& file)
        : savedOut_(::dup(STDOUT_FILENO)), savedErr_(::dup(STDERR_FILENO))
    {
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ::dup2(fd, STDOUT_FILENO);
        ::dup2(fd, STDERR_FILENO);
        ::close(fd);
    }
    ~CapturedTerminal()
    {
        ::dup2(savedOut_, STDOUT_FILENO);
        ::dup2(savedErr_, STDERR_FILENO);
        ::close(savedOut_);
        ::close(savedErr_);
    }
    CapturedTerminal(const CapturedTerminal&) = delete;
    CapturedTerminal& operator=(const CapturedTerminal&) = delete;

private:
    int savedOut_;
    int savedErr_;
};

TEST(ExecuteAndWait, AProgramThatEndsWithinASecondReturnsAfterOneWaitWithoutMessages)
{
    const TempDrive drive('T');
    SetupWindows windows;
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(ExecuteAndWait(Shell("sleep 0.2; echo ran > marker"), "T:\\"), 0u);
    const long long took = MillisecondsSince(start);
    EXPECT_EQ(windows.Driver().ProcessMessagesCount(), 0);
    EXPECT_GE(took, 200);
    EXPECT_LT(took, 1000);
    EXPECT_EQ(ReadFile(drive.Host("marker")), "ran\n") << "the program ran in the working folder";
}

TEST(ExecuteAndWait, AProgramOfThreeAndAHalfSecondsHandlesMessagesThreeTimes)
{
    const TempDrive drive('T');
    SetupWindows windows;
    const Clock::time_point start = Clock::now();
    ExecuteAndWait(Shell("sleep 3.5"), "T:\\");
    const long long took = MillisecondsSince(start);
    EXPECT_EQ(windows.Driver().ProcessMessagesCount(), 3);
    EXPECT_GE(took, 3500);
    EXPECT_LT(took, 4000) << "it returns soon after the program ends, not at the end of the fourth second";
}

TEST(ExecuteAndWait, TheProgressWindowTicksWhileItWaits)
{
    const TempDrive drive('T');
    SetupWindows windows;
    fInstalling->Show();
    // Three seconds on the window's clock have passed when the first wait ends.
    windows.Driver().Advance(3000);
    ExecuteAndWait(Shell("sleep 1.5"), "T:\\");
    EXPECT_EQ(windows.Driver().ProcessMessagesCount(), 2) << "one for the wait, one inside the tick";
    EXPECT_EQ(fInstalling->pbProgress->Position(), 16);
}

struct FailedStartCase {
    const char* label;
    const char* program;
    const char* folder;
};

class ExecuteAndWaitFailedStart : public testing::TestWithParam<FailedStartCase> {};

TEST_P(ExecuteAndWaitFailedStart, ReturnsAtOnce)
{
    const TempDrive drive('T');
    SetupWindows windows;
    const std::string marker = drive.Host("marker").string();
    const std::string commandLine = std::string("\"") + GetParam().program + "\" -c \"echo ran > '" + marker + "'\"";
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(ExecuteAndWait(commandLine, GetParam().folder), std::nullopt);
    EXPECT_LT(MillisecondsSince(start), 500);
    EXPECT_EQ(windows.Driver().ProcessMessagesCount(), 0);
    EXPECT_FALSE(std::filesystem::exists(marker)) << "nothing ran";
}

INSTANTIATE_TEST_SUITE_P(Starts, ExecuteAndWaitFailedStart,
                         testing::Values(FailedStartCase{"missingProgram", "T:\\bin\\tar", "T:\\"},
                                         FailedStartCase{"missingWorkingFolder", "/bin/sh", "T:\\no such folder"},
                                         FailedStartCase{"programIsAFolder", "T:\\", "T:\\"}),
                         testing_support::NamedByLabel());

TEST(ExecuteAndWait, AChildsOutputNeverReachesOurTerminal)
{
    const TempDrive drive('T');
    SetupWindows windows;
    const std::filesystem::path terminal = drive.Host("terminal.txt");
    {
        const CapturedTerminal captured(terminal);
        ExecuteAndWait(Shell("echo to output; echo to error 1>&2; cat; echo done > marker"), "T:\\");
    }
    EXPECT_EQ(ReadFile(drive.Host("marker")), "done\n");
    EXPECT_EQ(ReadFile(terminal), "");
}

// A failure of the program is told apart from its success and from a start that failed.
struct ExitCase {
    const char* label;
    const char* script;
    unsigned exitCode;
};

class ExecuteAndWaitExit : public testing::TestWithParam<ExitCase> {};

TEST_P(ExecuteAndWaitExit, GivesTheProgramsExitCode)
{
    const TempDrive drive('T');
    SetupWindows windows;
    EXPECT_EQ(ExecuteAndWait(Shell(GetParam().script), "T:\\"), GetParam().exitCode);
}

INSTANTIATE_TEST_SUITE_P(Endings, ExecuteAndWaitExit,
                         testing::Values(ExitCase{"success", "exit 0", 0}, ExitCase{"failure", "exit 2", 2},
                                         ExitCase{"killed", "kill -KILL $$", 137}),
                         testing_support::NamedByLabel());

TEST(ExecuteAndWait, AnErrorFromATimerHandlerDuringTheWaitIsSwallowedAndTheWaitGoesOn)
{
    const TempDrive drive('T');
    SetupWindows windows;
    const ThrowingTimer failing(windows);
    const Clock::time_point start = Clock::now();
    std::optional<win32::DWORD> exitCode;
    EXPECT_NO_THROW(exitCode = ExecuteAndWait(Shell("sleep 2.5; echo done > marker; exit 3"), "T:\\"));
    EXPECT_GE(MillisecondsSince(start), 2500) << "the wait lasted until the program ended";
    EXPECT_EQ(exitCode, 3u);
    EXPECT_EQ(ReadFile(drive.Host("marker")), "done\n");
    EXPECT_EQ(failing.Ticks(), 1) << "the clock did not move again, so the timer fired once";
    EXPECT_EQ(windows.Driver().ProcessMessagesCount(), 2);
    EXPECT_TRUE(windows.Driver().Boxes().empty());
}

// A program whose owner goes before it has waited (a run cut short), or whose wait fails, is ended
// before the owner goes on: nothing it would write later lands in a folder nobody looks after.
TEST(ExecuteAndWait, AProgramWhoseOwnerGoesFirstIsEndedBeforeTheOwnerGoesOn)
{
    const TempDrive drive('T');
    SetupWindows windows;
    {
        const std::optional<StartedProgram> program = StartHidden(Shell("sleep 3; echo late > marker"), "T:\\");
        ASSERT_TRUE(program.has_value());
    }
    EXPECT_FALSE(std::filesystem::exists(drive.Host("marker")));
}

TEST(ExecuteAndWait, AProgramWhoseWaitFailsIsEndedBeforeWaitReturns)
{
    const TempDrive drive('T');
    SetupWindows windows;
    std::optional<StartedProgram> program = StartHidden(Shell("sleep 3; echo late > marker"), "T:\\");
    ASSERT_TRUE(program.has_value());
    win32::FailNextCalls(win32::FileService::WaitForProcess, 1, win32::ErrorInvalidHandle);
    const win32::DWORD exitCode = program->Wait();
    win32::FailNextCalls(win32::FileService::WaitForProcess, 0, win32::ErrorSuccess);
    EXPECT_EQ(exitCode, StartedProgram::ExitCodeUnknown);
    EXPECT_FALSE(std::filesystem::exists(drive.Host("marker")));
}

}  // namespace
