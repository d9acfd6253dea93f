// Folder locks on Linux: held against other processes until the owner is killed, and by a started program until it ends.
#include "win32/FolderLock.h"
#include "win32/Process.h"

#include "TempDrive.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using namespace win32;
using testing_support::TempDrive;

// Another process that takes the lock on `folder` and holds it until it is killed.
class OtherOwner {
public:
    explicit OtherOwner(const WideString& folder)
    {
        int ready[2];
        if (::pipe(ready) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            const FolderLock lock = LockFolderW(folder);
            const char held = lock.Held() ? 'y' : 'n';
            if (::write(ready[1], &held, 1) != 1) ::_exit(1);
            ::pause();
            ::_exit(0);
        }
        ::close(ready[1]);
        char held = 'n';
        held_ = ::read(ready[0], &held, 1) == 1 && held == 'y';
        ::close(ready[0]);
    }
    ~OtherOwner() { Kill(); }
    OtherOwner(const OtherOwner&) = delete;
    OtherOwner& operator=(const OtherOwner&) = delete;

    bool Held() const { return held_; }
    void Kill()
    {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    bool held_ = false;
};

TEST(FolderLock, HeldByAnotherProcessUntilItIsKilled)
{
    const TempDrive drive;
    fs::create_directories(drive.Host("target"));
    OtherOwner other(drive.Windows("target"));
    ASSERT_TRUE(other.Held());
    EXPECT_FALSE(LockFolderW(drive.Windows("target")).Held());
    other.Kill();
    EXPECT_TRUE(LockFolderW(drive.Windows("target")).Held()) << "a killed owner leaves nothing that keeps others out";
}

TEST(FolderLock, AProgramStartedWhileItIsHeldHoldsItUntilItEnds)
{
    const TempDrive drive;
    fs::create_directories(drive.Host("target"));
    FolderLock lock = LockFolderW(drive.Windows("target"));
    ASSERT_TRUE(lock.Held());
    STARTUPINFOA startup;
    PROCESS_INFORMATION child;
    ASSERT_TRUE(CreateProcessA("\"/bin/sleep\" 30", 0, "T:\\", startup, child));

    lock = FolderLock();
    EXPECT_FALSE(LockFolderW(drive.Windows("target")).Held()) << "the child that may write in it still runs";

    ::kill(static_cast<pid_t>(child.dwProcessId), SIGKILL);
    EXPECT_EQ(WaitForSingleObject(child.hProcess, 10000), WaitObject0);
    EXPECT_TRUE(LockFolderW(drive.Windows("target")).Held()) << "free once the child has ended";
}

}  // namespace
