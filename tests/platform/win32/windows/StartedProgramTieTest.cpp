// Started programs on Windows hosts: each holds the folder locks held as it started until it ends. gated_tar stands
// in for a program that runs until it is let go.
#include "win32/Environment.h"
#include "win32/FolderLock.h"
#include "win32/LastError.h"
#include "win32/Process.h"

#include "BesideProgram.h"
#include "TempDrive.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

namespace fs = std::filesystem;
using testing_support::TempDrive;

// gated_tar started in T:\ with its gate in T:\gate; let go, and waited for, when the object goes.
class GatedProgram {
public:
    explicit GatedProgram(const TempDrive& drive) : gate_(drive.Host("gate"))
    {
        fs::create_directories(gate_);
        win32::SetEnvironmentVariableW(u"TAMBORELS_TEST_TAR_GATE", gate_.u16string());
        win32::STARTUPINFOA startup;
        started_ = win32::CreateProcessA("\"" + testing_support::BesideProgram("gated_tar.exe").string() + "\"", 0,
                                         "T:\\", startup, info_);
        win32::SetEnvironmentVariableW(u"TAMBORELS_TEST_TAR_GATE", std::nullopt);
    }
    ~GatedProgram() { LetGo(); }
    GatedProgram(const GatedProgram&) = delete;
    GatedProgram& operator=(const GatedProgram&) = delete;

    bool Started() const { return started_; }
    const win32::PROCESS_INFORMATION& Info() const { return info_; }
    // Whether it said it runs within a minute.
    bool Runs() const
    {
        for (int round = 0; round < 1200 && started_; ++round) {
            if (fs::exists(gate_ / "started")) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    // Lets it end, and waits until it has.
    void LetGo()
    {
        if (!started_) return;
        testing_support::WriteFile(gate_ / "open");
        win32::WaitForSingleObject(info_.hProcess, 60000);
        started_ = false;
    }

private:
    fs::path gate_;
    win32::PROCESS_INFORMATION info_;
    bool started_ = false;
};

TEST(StartedProgramTie, TheProgramHoldsTheFolderLocksHeldAsItStartedUntilItEnds)
{
    const TempDrive drive;
    fs::create_directories(drive.Host("target"));
    win32::FolderLock lock = win32::LockFolderW(drive.Windows("target"));
    ASSERT_TRUE(lock.Held());
    GatedProgram program(drive);
    ASSERT_TRUE(program.Runs());

    lock = win32::FolderLock();
    EXPECT_FALSE(win32::LockFolderW(drive.Windows("target")).Held()) << "the program that may write in it still runs";

    program.LetGo();
    EXPECT_TRUE(win32::LockFolderW(drive.Windows("target")).Held()) << "free once the program has ended";
}

// Ended by TerminateProcess, it is gone at once with the code given, its locks free, and a second
// call fails as it has ended.
TEST(StartedProgramTie, ATerminatedProgramEndsAtOnceWithTheCodeGivenAndLetsGoOfTheLocks)
{
    const TempDrive drive;
    fs::create_directories(drive.Host("target"));
    win32::FolderLock lock = win32::LockFolderW(drive.Windows("target"));
    ASSERT_TRUE(lock.Held());
    GatedProgram program(drive);
    ASSERT_TRUE(program.Runs());
    lock = win32::FolderLock();

    EXPECT_FALSE(win32::TerminateProcess(program.Info().hThread, 7)) << "a thread handle ends no process";
    ASSERT_TRUE(win32::TerminateProcess(program.Info().hProcess, 7));
    ASSERT_EQ(win32::WaitForSingleObject(program.Info().hProcess, 10000), win32::WaitObject0);
    win32::DWORD exitCode = 0;
    ASSERT_TRUE(win32::GetExitCodeProcess(program.Info().hProcess, exitCode));
    EXPECT_EQ(exitCode, 7u);
    EXPECT_FALSE(win32::TerminateProcess(program.Info().hProcess, 9)) << "it has ended";
    EXPECT_EQ(win32::GetLastError(), win32::ErrorAccessDenied);
    EXPECT_TRUE(win32::LockFolderW(drive.Windows("target")).Held());
    EXPECT_FALSE(fs::exists(drive.Host("written-after-the-gate.txt")));
}

}  // namespace
