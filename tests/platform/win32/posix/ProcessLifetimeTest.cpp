// A started program never outlives the process that started it: killed with it, and, when that process ended between
// fork and the tie, ending at once by itself.
#include "win32/Process.h"
#include "win32/posix/ParentTie.h"

#include "ParamLabel.h"
#include "ProgramProcess.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

namespace {

using namespace std::chrono_literals;
using testing_support::PrintTo;

// Blocks until `fd` has a byte or is closed on its other end.
void AwaitByte(int fd)
{
    char byte = 0;
    while (::read(fd, &byte, 1) < 0 && errno == EINTR) {
    }
}

// What a child made of its tie, as its exit code says.
enum Tie { Refused = 10, TiedToKill = 11, TiedWithoutSignal = 12 };

// In a fresh child: ties itself to `parent` and says how that went.
[[noreturn]] void TieAndReport(pid_t parent)
{
    if (!win32::posix::TieToParent(parent)) ::_exit(Refused);
    int signal = 0;
    ::prctl(PR_GET_PDEATHSIG, &signal);
    ::_exit(signal == SIGKILL ? TiedToKill : TiedWithoutSignal);
}

// The exit code of the child `pid` (-1: of whichever child ends), once it has ended.
int ExitCodeOf(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A parent that forks a child and, when `endsFirst`, ends before the child makes its tie; runs in a
// forked harness that adopts the orphan (a subreaper), so that the parent's end is complete, the child
// handed over, before the child goes on: no timing decides. The child's Tie, as the harness's exit code.
[[noreturn]] void Harness(bool endsFirst)
{
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    int go[2];
    if (::pipe(go) != 0) ::_exit(1);
    const pid_t parent = ::fork();
    if (parent == 0) {
        const pid_t self = ::getpid();
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(go[1]);
            if (endsFirst) AwaitByte(go[0]);
            TieAndReport(self);
        }
        ::_exit(endsFirst ? 0 : ExitCodeOf(child));
    }
    ::close(go[0]);
    const int parentCode = ExitCodeOf(parent);
    if (!endsFirst) ::_exit(parentCode);
    // The parent is reaped: its child is ours now, and learns only now that it may go on.
    if (::write(go[1], "g", 1) != 1) ::_exit(1);
    ::_exit(ExitCodeOf(-1));
}

struct TieCase {
    const char* label;
    bool parentEndsFirst;
    int expected;
};

class ParentTie : public testing::TestWithParam<TieCase> {};

TEST_P(ParentTie, IsMadeOnlyWhileTheParentLives)
{
    const pid_t harness = ::fork();
    ASSERT_GE(harness, 0);
    if (harness == 0) Harness(GetParam().parentEndsFirst);
    EXPECT_EQ(ExitCodeOf(harness), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Parents, ParentTie,
                         testing::Values(TieCase{"parentLives", false, TiedToKill},
                                         TieCase{"parentEndedBeforeTheTie", true, Refused}),
                         testing_support::NamedByLabel());

TEST(ProcessLifetime, AStartedProgramIsKilledWithTheProcessThatStartedIt)
{
    int reported[2];
    ASSERT_EQ(::pipe(reported), 0);
    const pid_t starter = ::fork();
    ASSERT_GE(starter, 0);
    if (starter == 0) {
        win32::STARTUPINFOA startup;
        win32::PROCESS_INFORMATION child;
        if (!win32::CreateProcessA("\"/bin/sleep\" 30", 0, "", startup, child)) ::_exit(1);
        const unsigned long id = child.dwProcessId;
        if (::write(reported[1], &id, sizeof id) != sizeof id) ::_exit(1);
        ::pause();
        ::_exit(0);
    }
    ::close(reported[1]);
    unsigned long id = 0;
    ASSERT_EQ(::read(reported[0], &id, sizeof id), static_cast<ssize_t>(sizeof id));
    ::close(reported[0]);
    testing_support::ProcessWatch program(id);

    ::kill(starter, SIGKILL);
    ExitCodeOf(starter);
    // A bound on waiting, not a measure of speed: a program that outlives its starter runs 30 s.
    const bool ended = program.EndsWithin(1s);
    if (!ended) program.Kill();
    EXPECT_TRUE(ended) << "the program runs on after its starter was killed";
}

}  // namespace
