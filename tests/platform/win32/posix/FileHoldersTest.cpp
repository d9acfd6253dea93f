// The programs that hold a file on Linux hosts: processes that named themselves, reached through links and other
// names of the file, each name once in the order of its bytes; a process holding another file is not named.
#include "win32/FileHolders.h"
#include "win32/LastError.h"

#include "TempDrive.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace win32;
using testing_support::TempDrive;
using testing_support::WriteFile;

using Names = std::vector<std::string>;

// A child process that calls itself `name`, as a program does through its file's name, opens `path`
// and holds it until it is ended.
class NamedHolder {
public:
    NamedHolder(const std::string& name, const fs::path& path)
    {
        int ready[2];
        EXPECT_EQ(::pipe2(ready, O_CLOEXEC), 0);
        pid_ = ::fork();
        if (pid_ == 0) {
            // Only async-signal-safe calls here, and _exit: the child of a test program.
            const bool holds = ::prctl(PR_SET_NAME, name.c_str(), 0, 0, 0) == 0 && ::open(path.c_str(), O_RDONLY) >= 0;
            const char answer = holds ? 'y' : 'n';
            if (::write(ready[1], &answer, 1) != 1) ::_exit(1);
            for (;;) ::pause();
        }
        ::close(ready[1]);
        char answer = 0;
        EXPECT_EQ(::read(ready[0], &answer, 1), 1);
        EXPECT_EQ(answer, 'y') << name << " could not hold " << path;
        ::close(ready[0]);
    }
    NamedHolder(const NamedHolder&) = delete;
    NamedHolder& operator=(const NamedHolder&) = delete;
    ~NamedHolder() { End(); }

    void End()
    {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
};

TEST(ProgramsHoldingOnLinux, NamesEachProgramOnceInTheOrderOfItsBytesThroughEveryNameOfTheFile)
{
    const TempDrive drive;
    WriteFile(drive.Host("held.jpg"), "held");
    WriteFile(drive.Host("other.jpg"), "other");
    fs::create_symlink("held.jpg", drive.Host("link.jpg"));
    fs::create_hard_link(drive.Host("held.jpg"), drive.Host("hard.jpg"));

    const struct {
        const char* name;
        const char* holds;
    } holders[] = {
        {"Photo Designer", "held.jpg"}, {"Photo Designer", "held.jpg"},    {"indexer", "link.jpg"},
        {"Thumbnailer", "hard.jpg"},    {"Fotostudio \u00dc", "held.jpg"}, {"Bystander", "other.jpg"},
    };
    std::vector<std::unique_ptr<NamedHolder>> running;
    for (const auto& [name, holds] : holders) running.push_back(std::make_unique<NamedHolder>(name, drive.Host(holds)));

    const Names expected = {"Fotostudio \u00dc", "Photo Designer", "Thumbnailer", "indexer"};
    for (const char* asked : {"held.jpg", "link.jpg", "hard.jpg"}) {
        SetLastError(ErrorInvalidHandle);
        EXPECT_EQ(ProgramsHolding(drive.Windows(asked)), expected) << asked;
        EXPECT_EQ(GetLastError(), ErrorSuccess) << asked;
    }
    EXPECT_EQ(ProgramsHolding(drive.Windows("other.jpg")), Names{"Bystander"});

    // One of the two programs of one name ends: the other still holds the file under that name.
    running[0]->End();
    EXPECT_EQ(ProgramsHolding(drive.Windows("held.jpg")), expected);
    running[1]->End();
    EXPECT_EQ(ProgramsHolding(drive.Windows("held.jpg")), (Names{"Fotostudio \u00dc", "Thumbnailer", "indexer"}));
}

// A link whose file is missing names no file, and so nobody, with the error of the missing file.
TEST(ProgramsHoldingOnLinux, ADanglingLinkNamesNobody)
{
    const TempDrive drive;
    fs::create_symlink("gone.jpg", drive.Host("dangling.jpg"));
    SetLastError(ErrorSuccess);
    EXPECT_EQ(ProgramsHolding(drive.Windows("dangling.jpg")), Names{});
    EXPECT_EQ(GetLastError(), ErrorFileNotFound);
}

}  // namespace
