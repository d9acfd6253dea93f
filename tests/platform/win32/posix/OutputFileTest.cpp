// The output file on Linux hosts: held against a writer of another process too, as a second setup run would be.
#include "win32/LastError.h"
#include "win32/OutputFile.h"

#include "TempDrive.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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

}  // namespace
