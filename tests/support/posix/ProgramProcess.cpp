// ProgramProcess and ProcessWatch on Linux hosts: fork and execv, SIGKILL, and pidfds polled with a bound.
#include "ProgramProcess.h"

#include "win32/posix/UniqueFd.h"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <system_error>

namespace testing_support {
namespace {

using win32::posix::UniqueFd;

// Runs child programs and watches other processes, in both cases by polling a pidfd, which turns
// readable when its process ends. A child must also be reaped: Reap collects its status and sets
// pid_ to -1, which turns a later Kill, the destructor's included, into a no-op. A watch holds
// only the pidfd and reaps nothing, as that is left to the process's parent.
int OpenPidfd(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0U)); }

// Whether the process behind `pidfd` ended within `bound`.
bool Ended(int pidfd, std::chrono::milliseconds bound)
{
    // A fixed deadline keeps interrupted polls from stretching the bound: of 500 ms, a signal
    // after 200 leaves about 300 for the next round.
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd entry{pidfd, POLLIN, 0};
        // Clamped at 0 because poll takes a negative time-out as no limit; a spent bound becomes
        // one immediate check.
        const int ready = ::poll(&entry, 1, static_cast<int>(std::max<long long>(left.count(), 0)));
        if (ready > 0) return true;
        if (ready == 0) return false;
        if (errno != EINTR) throw std::system_error(errno, std::generic_category(), "poll");
    }
}

}  // namespace

class ProgramProcess::Host {
public:
    Host(const std::filesystem::path& program, const std::vector<std::string>& arguments)
    {
        std::vector<std::string> words{program.string()};
        words.insert(words.end(), arguments.begin(), arguments.end());
        // Holds pointers into the strings of words, so words must be complete before this is
        // filled and must not change afterwards.
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ < 0) throw std::system_error(errno, std::generic_category(), "fork");
        if (pid_ == 0) {
            // _exit, not exit: the test program's handlers must not run in the child.
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
    }
    ~Host() { Kill(); }

    void Kill()
    {
        if (pid_ <= 0) return;  // reaped already: its pid may be another's now
        ::kill(pid_, SIGKILL);
        Reap(0);
    }

    int Wait(std::chrono::milliseconds bound)
    {
        // After a Kill or an earlier successful Wait pid_ is -1, so no pidfd opens and the result
        // is -1. Otherwise Reap runs only once the process has ended, so its waitpid does not
        // block past the bound.
        const UniqueFd pidfd(OpenPidfd(pid_));
        return pidfd.Valid() && Ended(pidfd.Get(), bound) ? Reap(0) : -1;
    }

private:
    int Reap(int flags)
    {
        int status = 0;
        while (::waitpid(pid_, &status, flags) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        // Death by a signal is reported as shells do it: SIGKILL, 9, gives 137.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    pid_t pid_ = -1;
};

ProgramProcess::ProgramProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments)
    : host_(std::make_unique<Host>(program, arguments))
{
}
ProgramProcess::~ProgramProcess() = default;
void ProgramProcess::Kill() { host_->Kill(); }
int ProgramProcess::Wait(std::chrono::milliseconds bound) { return host_->Wait(bound); }

class ProcessWatch::Host {
public:
    explicit Host(unsigned long id) : pidfd_(OpenPidfd(static_cast<pid_t>(id)))
    {
        if (!pidfd_.Valid()) throw std::system_error(errno, std::generic_category(), "pidfd_open");
    }

    bool EndsWithin(std::chrono::milliseconds bound) { return Ended(pidfd_.Get(), bound); }
    // Through the pidfd: the pid alone may name another process once this one has been reaped.
    void Kill() { ::syscall(SYS_pidfd_send_signal, pidfd_.Get(), SIGKILL, nullptr, 0U); }

private:
    UniqueFd pidfd_;
};

ProcessWatch::ProcessWatch(unsigned long id) : host_(std::make_unique<Host>(id)) {}
ProcessWatch::~ProcessWatch() = default;
bool ProcessWatch::EndsWithin(std::chrono::milliseconds bound) { return host_->EndsWithin(bound); }
void ProcessWatch::Kill() { host_->Kill(); }

}  // namespace testing_support
