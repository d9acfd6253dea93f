// Whether a holder would refuse a move, on Linux hosts: never, whatever locks it takes, and the rename goes through.
#include "win32/FileOperations.h"
#include "win32/LastError.h"
#include "win32/MoveCheck.h"

#include "TempDrive.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using namespace win32;
using testing_support::TempDrive;
using testing_support::WriteFile;

// A child process that holds the file `file` open for writing under every lock Linux offers (a whole-file
// flock and a POSIX write lock) and sits in the folder `folder`, until it is ended.
class LockingHolder {
public:
    LockingHolder(const fs::path& file, const fs::path& folder)
    {
        int ready[2];
        EXPECT_EQ(::pipe2(ready, O_CLOEXEC), 0);
        pid_ = ::fork();
        if (pid_ == 0) {
            // Only async-signal-safe calls here, and _exit: the child of a test program.
            const int fd = ::open(file.c_str(), O_RDWR);
            struct flock whole {};
            whole.l_type = F_WRLCK;
            whole.l_whence = SEEK_SET;
            const bool holds = fd >= 0 && ::flock(fd, LOCK_EX) == 0 && ::fcntl(fd, F_SETLK, &whole) == 0 &&
                               ::chdir(folder.c_str()) == 0;
            const char answer = holds ? 'y' : 'n';
            if (::write(ready[1], &answer, 1) != 1) ::_exit(1);
            for (;;) ::pause();
        }
        ::close(ready[1]);
        char answer = 0;
        EXPECT_EQ(::read(ready[0], &answer, 1), 1);
        EXPECT_EQ(answer, 'y') << "the child could not lock " << file;
        ::close(ready[0]);
    }
    LockingHolder(const LockingHolder&) = delete;
    LockingHolder& operator=(const LockingHolder&) = delete;
    ~LockingHolder()
    {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }

private:
    pid_t pid_ = -1;
};

// The check says yes, and the moves it foretold go through while the holder still holds on.
TEST(MoveCheckOnLinux, NoHolderRefusesNotEvenOneThatLocksTheFileAndSitsInTheFolder)
{
    const TempDrive drive;
    WriteFile(drive.Host("Masks/mask.jpg"), "mask");
    WriteFile(drive.Host("rose.jpg"), "rose");
    const LockingHolder holder(drive.Host("rose.jpg"), drive.Host("Masks"));

    for (const char* name : {"rose.jpg", "Masks", "Masks\\mask.jpg"}) {
        EXPECT_TRUE(CanMoveNow(drive.Windows(name))) << name << ": " << GetLastError();
    }
    EXPECT_TRUE(MoveFileW(drive.Windows("rose.jpg"), drive.Windows("rose-moved.jpg"))) << GetLastError();
    EXPECT_TRUE(MoveFileW(drive.Windows("Masks"), drive.Windows("Masks-moved"))) << GetLastError();
    EXPECT_EQ(testing_support::ReadFile(drive.Host("rose-moved.jpg")), "rose");
    EXPECT_EQ(testing_support::ReadFile(drive.Host("Masks-moved/mask.jpg")), "mask");
}

}  // namespace
