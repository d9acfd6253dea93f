// The output file on Linux hosts: held against a writer of another process too, as a second setup run would be.
#include "win32/LastError.h"
#include "win32/OutputFile.h"

#include "TempDrive.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using namespace win32;
using testing_support::ReadFile;
using testing_support::TempDrive;

// Another process that creates the output file `path`, writes `line` into it and holds it until it is ended.
class OtherWriter {
public:
    OtherWriter(const std::u16string& path, const std::string& line)
    {
        int ready[2];
        EXPECT_EQ(::pipe(ready), 0);
        pid_ = ::fork();
        if (pid_ == 0) {
            // The test program runs no other thread, so the child may use the service as the parent would.
            const auto file = CreateOutputFile(path);
            const char answer = file != nullptr && file->Write(line) ? 'y' : 'n';
            if (::write(ready[1], &answer, 1) != 1) ::_exit(1);
            for (;;) ::pause();
        }
        ::close(ready[1]);
        char answer = 0;
        EXPECT_EQ(::read(ready[0], &answer, 1), 1);
        EXPECT_EQ(answer, 'y') << "the other process could not create its output file";
        ::close(ready[0]);
    }
    OtherWriter(const OtherWriter&) = delete;
    OtherWriter& operator=(const OtherWriter&) = delete;
    ~OtherWriter() { End(); }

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

TEST(HostOutputFile, AFileAnotherProcessWritesIsRefusedUntilThatProcessHasEnded)
{
    TempDrive drive;
    OtherWriter other(drive.Windows("setup.log"), "the other run's line\n");

    SetLastError(ErrorSuccess);
    EXPECT_EQ(CreateOutputFile(drive.Windows("setup.log")), nullptr);
    EXPECT_EQ(GetLastError(), ErrorSharingViolation);
    EXPECT_EQ(ReadFile(drive.Host("setup.log")), "the other run's line\n");

    other.End();
    const auto file = CreateOutputFile(drive.Windows("setup.log"));
    ASSERT_NE(file, nullptr) << GetLastError();
    EXPECT_EQ(ReadFile(drive.Host("setup.log")), "");
}

// This process's standard output pointed at `file` while it lives, as a shell's redirection would.
class StandardOutputAt {
public:
    explicit StandardOutputAt(int file) : saved_(::dup(STDOUT_FILENO))
    {
        std::fflush(stdout);
        ::dup2(file, STDOUT_FILENO);
    }
    StandardOutputAt(const StandardOutputAt&) = delete;
    StandardOutputAt& operator=(const StandardOutputAt&) = delete;
    ~StandardOutputAt()
    {
        ::dup2(saved_, STDOUT_FILENO);
        ::close(saved_);
    }

private:
    int saved_;
};

// The log of a deployment tool's run, which reads the program's output through a pipe or finds it
// in a file: written where that output stands, neither emptied nor held against a second writer.
TEST(HostOutputFile, StandardOutputIsWrittenAsItIsWhetherAPipeOrAFileLiesBehindIt)
{
    TempDrive drive;
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    {
        const StandardOutputAt output(pipeEnds[1]);
        const auto file = CreateOutputFile(u"/dev/stdout");
        ASSERT_NE(file, nullptr) << GetLastError();
        EXPECT_TRUE(file->Write("into the pipe\n"));
        EXPECT_TRUE(file->Flush()) << "a pipe has nothing to flush: " << GetLastError();
        EXPECT_NE(CreateOutputFile(u"/dev/stdout"), nullptr) << "a pipe is held by nobody";
    }
    ::close(pipeEnds[1]);
    char read[64] = {};
    EXPECT_EQ(::read(pipeEnds[0], read, sizeof read - 1), 14);
    EXPECT_STREQ(read, "into the pipe\n");
    ::close(pipeEnds[0]);

    testing_support::WriteFile(drive.Host("output.txt"), "what the tool wrote first\n");
    const int behind = ::open(drive.Host("output.txt").c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(behind, 0);
    {
        const StandardOutputAt output(behind);
        const auto file = CreateOutputFile(u"/dev/stdout");
        ASSERT_NE(file, nullptr) << GetLastError();
        EXPECT_TRUE(file->Write("the log's line\n"));
        EXPECT_TRUE(file->Flush()) << GetLastError();
    }
    ::close(behind);
    EXPECT_EQ(ReadFile(drive.Host("output.txt")), "what the tool wrote first\nthe log's line\n");
}

// A named pipe, as a tool that reads the log as it grows makes it, is written as it is.
TEST(HostOutputFile, ANamedPipeIsWrittenAndFlushedWithoutBeingEmptiedOrHeld)
{
    TempDrive drive;
    ASSERT_EQ(::mkfifo(drive.Host("log.fifo").c_str(), 0600), 0);
    const int reader = ::open(drive.Host("log.fifo").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const auto file = CreateOutputFile(drive.Windows("log.fifo"));
    ASSERT_NE(file, nullptr) << GetLastError();
    EXPECT_NE(CreateOutputFile(drive.Windows("log.fifo")), nullptr) << "a pipe is held by nobody";
    EXPECT_TRUE(file->Write("a line\n"));
    EXPECT_TRUE(file->Flush()) << "before its reader has read anything: " << GetLastError();
    char read[16] = {};
    EXPECT_EQ(::read(reader, read, sizeof read - 1), 7);
    EXPECT_STREQ(read, "a line\n");
    ::close(reader);
}

// A terminal, where a person watches the log of a run, is written as it is and has nothing to flush.
TEST(HostOutputFile, ATerminalIsWrittenAndFlushedAsItIs)
{
    const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (terminal < 0 || ::grantpt(terminal) != 0 || ::unlockpt(terminal) != 0) {
        if (terminal >= 0) ::close(terminal);
        GTEST_SKIP() << "this host gives a test no pseudo-terminal";
    }
    const std::string name = ::ptsname(terminal);
    {
        const auto file = CreateOutputFile(std::u16string(name.begin(), name.end()));
        ASSERT_NE(file, nullptr) << name << ": " << GetLastError();
        EXPECT_TRUE(file->Write("a line\n"));
        EXPECT_TRUE(file->Flush()) << GetLastError();
    }
    char read[32] = {};
    EXPECT_GT(::read(terminal, read, sizeof read - 1), 0);
    EXPECT_EQ(std::string(read).substr(0, 6), "a line");
    ::close(terminal);
}

}  // namespace
