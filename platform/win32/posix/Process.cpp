// Processes on Linux hosts: fork and exec with a race-free failure report, pidfd handles, reaping. A
// child's standard input, output and error are the null device, it runs in a session of its own and
// inherits no other descriptor but our folder locks: it has no console and no window. It dies with the
// thread that started it. In its arguments, the stand-in of a character that no Windows name can hold
// becomes that character again, as the host spells the name.
#include "win32/Process.h"

#include "win32/CodePage.h"
#include "win32/CommandLine.h"
#include "win32/DriveMapping.h"
#include "win32/FaultSeam.h"
#include "win32/LastError.h"
#include "win32/common/PlantedFailures.h"
#include "win32/posix/HeldFolderLocks.h"
#include "win32/posix/HostErrors.h"
#include "win32/posix/HostPath.h"
#include "win32/posix/ParentTie.h"
#include "win32/posix/UniqueFd.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace win32 {

using posix::UniqueFd;

namespace {

// The kernel's default ceiling on descriptor numbers (fs.nr_open); no descriptor lies above it
// unless an administrator raised it, and only old kernels without close_range ever count this far.
constexpr rlim_t DescriptorCeiling = 1 << 20;

// How a reaped child ended: its exit code, or 128 + the signal that ended it, as a shell reports
// it; `killed` when SIGKILL ended it, as TerminateProcess does.
struct ChildEnding {
    DWORD exitCode;
    bool killed;
};

ChildEnding EndingOf(const siginfo_t& info)
{
    if (info.si_code == CLD_EXITED) return {static_cast<DWORD>(info.si_status), false};
    return {128 + static_cast<DWORD>(info.si_status), info.si_status == SIGKILL};
}

// A child that someone else reaped before us (ECHILD) left us nothing to read: its end counts as
// a failure, never as success.
constexpr DWORD ExitCodeLost = 0xFFFFFFFF;

// Reaps the child behind `pidfd` once it has ended (waiting for that with `block`). Nothing while
// it still runs; otherwise how it ended.
std::optional<ChildEnding> Reap(int pidfd, bool block)
{
    for (;;) {
        siginfo_t info{};
        if (::waitid(P_PIDFD, static_cast<id_t>(pidfd), &info, WEXITED | (block ? 0 : WNOHANG)) == 0) {
            if (info.si_pid == 0) return std::nullopt;
            return EndingOf(info);
        }
        if (errno != EINTR) return ChildEnding{ExitCodeLost, false};
    }
}

// A parent that ignores SIGCHLD passes that on through exec, and then the kernel reaps our children
// itself as they end: waitid finds nothing, and no exit code of tar could ever be read. So the
// disposition goes back to the default as the program starts, before main, in every program that
// can start a process; the default ignores the signal all the same, without reaping anything.
const bool childSignalByDefault = [] {
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    ::sigemptyset(&byDefault.sa_mask);
    return ::sigaction(SIGCHLD, &byDefault, nullptr) == 0;
}();

// Children whose handles were all closed while they still ran. Windows lets a program close
// the handles of a child it never waits for; here that child would stay a zombie once it ends,
// since nobody is left to reap it. Its pidfd waits in this list instead, and every
// CreateProcessA, WaitForSingleObject and CloseHandle reaps (WNOHANG) the children of the list
// that have ended by then, so none outlives our next process call as a zombie.
class OrphanedChildren {
public:
    void Adopt(UniqueFd pidfd)
    {
        const std::lock_guard lock(mutex_);
        pidfds_.push_back(std::move(pidfd));
    }

    void ReapThoseEnded()
    {
        const std::lock_guard lock(mutex_);
        std::erase_if(pidfds_, [](const UniqueFd& pidfd) { return Reap(pidfd.Get(), false).has_value(); });
    }

private:
    std::mutex mutex_;
    std::vector<UniqueFd> pidfds_;
};

OrphanedChildren& Orphans()
{
    // Never destroyed: a Handle that dies during static destruction may still hand over its child.
    static auto* const orphans = new OrphanedChildren;
    return *orphans;
}

// A descriptor numbered 3 or above. When our own standard streams are closed, a new descriptor
// can take one of their numbers, and the child's dup2 onto 0-2 would then clobber it (or, for a
// no-op dup2, leave close-on-exec set on the child's standard stream).
UniqueFd AboveStandardStreams(UniqueFd fd)
{
    if (!fd.Valid() || fd.Get() > 2) return fd;
    return UniqueFd(::fcntl(fd.Get(), F_DUPFD_CLOEXEC, 3));
}

// Through syscall(): the wrapper came with glibc 2.36, whose header forgot C linkage for C++.
int OpenPidfd(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0U)); }
int SignalPidfd(int pidfd, int signal) { return static_cast<int>(::syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0U)); }

// `word` with the stand-ins of characters that no Windows name can hold (U+F000 + character,
// see HostPath.h) turned back into those characters, as the host spells the names it names.
std::string HostArgument(const std::string& word)
{
    std::string host;
    return posix::AppendHostName(host, AnsiToWide(word)) ? host : word;
}

std::optional<std::string> HostPathOf(const std::string& windowsPath)
{
    return WindowsPathToHost(AnsiToWide(windowsPath));
}

// Everything the child needs, made before the fork: after it the child may call only
// async-signal-safe functions, so it must not allocate.
struct ChildPlan {
    const char* program;
    const char* folder;  // null: our own current folder, as for a null lpCurrentDirectory
    char* const* argv;
    char* const* envp;
    int nullDevice;
    int report;
    int descriptorLimit;
    pid_t parent;             // this process, as the child must find its parent
    const int* folderLocks;   // kept open across exec
    std::size_t folderLockCount;
};

// The step of the child's start that failed, and its errno: what the report pipe carries.
enum class ChildStep : int { Prepare, EnterFolder, Execute };
struct ChildFailure {
    ChildStep step;
    int error;
};

// Tells the parent why the start failed. _exit, not exit: the child shares our atexit handlers
// and stdio buffers, which must run and flush once, in the parent.
[[noreturn]] void FailChild(int report, ChildStep step)
{
    const ChildFailure failure{step, errno};
    const char* bytes = reinterpret_cast<const char*>(&failure);
    std::size_t written = 0;
    while (written < sizeof failure) {
        const ssize_t n = ::write(report, bytes + written, sizeof failure - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
    }
    ::_exit(127);
}

// Leaves only descriptors 0-2 and the folder locks open across exec; the report pipe stays open until then.
void CloseOthersOnExec(const ChildPlan& plan)
{
    if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0) {
        for (int fd = 3; fd < plan.descriptorLimit; ++fd) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    // The child holds our locks until it ends. The kernel frees our descriptors before it signals our
    // children, so a lock of ours alone would let a next setup in while a killed tar still writes.
    for (std::size_t i = 0; i < plan.folderLockCount; ++i) ::fcntl(plan.folderLocks[i], F_SETFD, 0);
}

[[noreturn]] void RunChild(const ChildPlan& plan)
{
    // Before anything else: a child that outlived us would write on into a folder whose lock is gone.
    // A parent that is gone reads no report; one whose tie failed learns that the start did.
    if (!posix::TieToParent(plan.parent)) FailChild(plan.report, ChildStep::Prepare);

    // Our handlers must not run in the child, so the dispositions go back to default while
    // every signal is still blocked (the parent blocked them around the fork). Straight to
    // the kernel: the C library refuses to touch the signals it keeps for itself, and one
    // that our own parent left ignored would stay ignored in the child.
    struct KernelSignalAction {
        void (*handler)(int);
        unsigned long flags;
        void (*restorer)();
        unsigned long mask;
    };
    const KernelSignalAction byDefault{SIG_DFL, 0, nullptr, 0};
    for (int number = 1; number < NSIG; ++number) {
        ::syscall(SYS_rt_sigaction, number, &byDefault, nullptr, sizeof byDefault.mask);
    }
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);

    if (::setsid() < 0) FailChild(plan.report, ChildStep::Prepare);
    if (plan.folder != nullptr && ::chdir(plan.folder) != 0) FailChild(plan.report, ChildStep::EnterFolder);
    for (int fd = 0; fd <= 2; ++fd) {
        if (::dup2(plan.nullDevice, fd) < 0) FailChild(plan.report, ChildStep::Prepare);
    }
    CloseOthersOnExec(plan);
    ::execve(plan.program, plan.argv, plan.envp);
    FailChild(plan.report, ChildStep::Execute);
}

int DescriptorLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur > DescriptorCeiling) {
        return static_cast<int>(DescriptorCeiling);
    }
    return static_cast<int>(limit.rlim_cur);
}

// Reads up to `size` bytes, fewer only at end of file.
std::size_t ReadFully(int fd, void* buffer, std::size_t size)
{
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, static_cast<char*>(buffer) + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    return got;
}

struct StartedChild {
    pid_t pid;
    UniqueFd pidfd;
};

// The Win32 code of a failed start, as CreateProcessA gives it: a working folder that cannot be
// entered is an invalid folder name, a program that is no program a bad executable.
DWORD StartError(const ChildFailure& failure)
{
    if (failure.step == ChildStep::EnterFolder) return ErrorDirectory;
    if (failure.step == ChildStep::Execute && failure.error == ENOEXEC) return ErrorBadExeFormat;
    return posix::Win32ErrorOf(failure.error);
}

// Our environment with `added` in it, each in place of ours of the same name: the child's.
std::vector<std::string> ChildEnvironment(const std::vector<EnvironmentVariable>& added)
{
    const auto replaced = [&](std::string_view entry) {
        return std::any_of(added.begin(), added.end(), [&](const EnvironmentVariable& variable) {
            return entry.size() > variable.name.size() && entry.starts_with(variable.name) &&
                   entry[variable.name.size()] == '=';
        });
    };
    std::vector<std::string> entries;
    for (char* const* entry = environ; *entry != nullptr; ++entry) {
        if (!replaced(*entry)) entries.emplace_back(*entry);
    }
    for (const EnvironmentVariable& variable : added) entries.push_back(variable.name + "=" + variable.value);
    return entries;
}

// The C strings of `words` for argv or envp, ending in a null pointer.
std::vector<char*> PointersTo(std::vector<std::string>& words)
{
    std::vector<char*> pointers;
    for (std::string& word : words) pointers.push_back(word.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Forks and execs; empty when the child could not start, which is then reaped already, with
// the last-error code set.
std::optional<StartedChild> Spawn(const std::string& program, const std::optional<std::string>& folder,
                                  std::vector<std::string>& words, std::vector<std::string>& environment)
{
    const std::vector<char*> argv = PointersTo(words);
    const std::vector<char*> envp = PointersTo(environment);

    const UniqueFd nullDevice = AboveStandardStreams(UniqueFd(::open("/dev/null", O_RDWR | O_CLOEXEC)));
    int reportPipe[2];
    if (!nullDevice.Valid() || ::pipe2(reportPipe, O_CLOEXEC) != 0) {
        posix::FailWithErrno();
        return std::nullopt;
    }
    const UniqueFd reportRead(reportPipe[0]);
    UniqueFd reportWrite = AboveStandardStreams(UniqueFd(reportPipe[1]));
    if (!reportWrite.Valid()) {
        posix::FailWithErrno();
        return std::nullopt;
    }

    const std::vector<UniqueFd> folderLocks = posix::DuplicateHeldFolderLocks();
    std::vector<int> folderLockFds;
    for (const UniqueFd& lock : folderLocks) folderLockFds.push_back(lock.Get());

    const ChildPlan plan{.program = program.c_str(),
                         .folder = folder ? folder->c_str() : nullptr,
                         .argv = argv.data(),
                         .envp = envp.data(),
                         .nullDevice = nullDevice.Get(),
                         .report = reportWrite.Get(),
                         .descriptorLimit = DescriptorLimit(),
                         .parent = ::getpid(),
                         .folderLocks = folderLockFds.data(),
                         .folderLockCount = folderLockFds.size()};

    sigset_t all;
    sigset_t previous;
    ::sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &previous);
    const pid_t pid = ::fork();
    if (pid == 0) RunChild(plan);
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (pid < 0) {
        posix::FailWithErrno();
        return std::nullopt;
    }
    reportWrite.Reset();

    // Race-free: until we reap it, the child keeps its pid, even once it has ended. (Only a
    // process that ignores SIGCHLD has its children reaped behind its back; this one took the
    // default back as it started.)
    UniqueFd pidfd(OpenPidfd(pid));

    // The report pipe closes on a successful exec; a failed start writes why first.
    ChildFailure failure{ChildStep::Prepare, 0};
    const bool started = ReadFully(reportRead.Get(), &failure, sizeof failure) == 0;
    if (started && pidfd.Valid()) return StartedChild{pid, std::move(pidfd)};
    if (started) posix::FailWithErrno();  // no pidfd: the kernel said why
    if (!started) posix::FailWith(StartError(failure));

    // Nothing that we cannot wait for may keep running.
    if (started) ::kill(pid, SIGKILL);
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    return std::nullopt;
}

}  // namespace

// The child that both handles of one start stand for: one pidfd, reaped once, by whichever handle
// first sees the end, and the exit code it left. When the last handle goes while the child still
// runs, its pidfd joins the orphans, to be reaped once it ends.
class StartedProcess {
public:
    explicit StartedProcess(UniqueFd pidfd) : pidfd_(std::move(pidfd)) {}
    StartedProcess(const StartedProcess&) = delete;
    StartedProcess& operator=(const StartedProcess&) = delete;

    ~StartedProcess()
    {
        if (!exitCode_ && !Reap(pidfd_.Get(), false)) Orphans().Adopt(std::move(pidfd_));
    }

    bool Terminate(DWORD exitCode)
    {
        ExitCode();
        if (exitCode_) return posix::FailWith(ErrorAccessDenied);
        // Through the pidfd: the child is not reaped yet, so the signal cannot reach another process.
        if (SignalPidfd(pidfd_.Get(), SIGKILL) != 0) return posix::FailWithErrno();
        terminatedWith_ = exitCode;
        return true;
    }

    DWORD Wait(DWORD milliseconds)
    {
        using Clock = std::chrono::steady_clock;
        if (exitCode_) return WaitObject0;
        const bool endless = milliseconds == WaitInfinite;
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
        pollfd entry{pidfd_.Get(), POLLIN, 0};
        for (;;) {
            int timeout = -1;
            if (!endless) {
                const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
                timeout = static_cast<int>(std::clamp<decltype(left)>(left, 0, INT_MAX));
            }
            const int ready = ::poll(&entry, 1, timeout);
            if (ready > 0) {
                if ((entry.revents & POLLIN) == 0) return WaitFailed;
                Settle(Reap(pidfd_.Get(), true));
                return WaitObject0;
            }
            if (ready == 0 && Clock::now() >= deadline) return WaitTimeout;
            if (ready < 0 && errno != EINTR) {
                posix::FailWithErrno();
                return WaitFailed;
            }
        }
    }

    DWORD ExitCode()
    {
        if (!exitCode_) Settle(Reap(pidfd_.Get(), false));
        return exitCode_.value_or(StillActive);
    }

private:
    // Keeps the exit code of a child that was reaped: the one TerminateProcess gave, when it ended the child.
    void Settle(const std::optional<ChildEnding>& ending)
    {
        if (!ending) return;
        exitCode_ = ending->killed && terminatedWith_ ? *terminatedWith_ : ending->exitCode;
    }

    UniqueFd pidfd_;
    std::optional<DWORD> exitCode_;
    std::optional<DWORD> terminatedWith_;
};

// A handle: one of the owners of the started process, standing for the process or for its thread.
class Handle::Object {
public:
    Object(std::shared_ptr<StartedProcess> process, bool thread) : process_(std::move(process)), thread_(thread) {}
    StartedProcess& Process() const { return *process_; }
    bool IsThread() const { return thread_; }

private:
    std::shared_ptr<StartedProcess> process_;
    bool thread_;
};

Handle::Handle() = default;
Handle::Handle(std::unique_ptr<Object> object) : object_(std::move(object)) {}
Handle::Handle(Handle&&) noexcept = default;
Handle& Handle::operator=(Handle&&) noexcept = default;
Handle::~Handle() = default;

bool CreateProcessA(const std::string& commandLine, DWORD creationFlags, const std::string& currentDirectory,
                    const STARTUPINFOA& startupInfo, PROCESS_INFORMATION& processInformation)
{
    std::vector<std::string> words = SplitCommandLine(commandLine);
    if (words.empty()) words.emplace_back();
    const std::vector<std::string> arguments(words.begin() + 1, words.end());
    return CreateProcessWithArguments(words.front(), arguments, {}, creationFlags, currentDirectory, startupInfo,
                                      processInformation);
}

bool CreateProcessWithArguments(const std::string& program, const std::vector<std::string>& arguments,
                                const std::vector<EnvironmentVariable>& environment,
                                [[maybe_unused]] DWORD creationFlags, const std::string& currentDirectory,
                                [[maybe_unused]] const STARTUPINFOA& startupInfo,
                                PROCESS_INFORMATION& processInformation)
{
    // The console and window flags ask for what every child gets here: no console, no window.
    Orphans().ReapThoseEnded();

    if (program.empty()) return posix::FailWith(ErrorFileNotFound);
    const std::optional<std::string> hostProgram = HostPathOf(program);
    if (!hostProgram) return posix::FailForPath(AnsiToWide(program));
    std::optional<std::string> folder;
    if (!currentDirectory.empty()) {
        folder = HostPathOf(currentDirectory);
        if (!folder) return posix::FailWith(ErrorDirectory);
    }
    // A Linux program expects the path it was started by in argv[0], not the Windows spelling,
    // and the host's own spelling of the names its arguments hold.
    std::vector<std::string> words{*hostProgram};
    for (const std::string& argument : arguments) words.push_back(HostArgument(argument));
    std::vector<std::string> childEnvironment = ChildEnvironment(environment);

    std::optional<StartedChild> child = Spawn(*hostProgram, folder, words, childEnvironment);
    if (!child) return false;
    const auto process = std::make_shared<StartedProcess>(std::move(child->pidfd));
    processInformation.hProcess = Handle(std::make_unique<Handle::Object>(process, false));
    processInformation.hThread = Handle(std::make_unique<Handle::Object>(process, true));
    processInformation.dwProcessId = static_cast<DWORD>(child->pid);
    processInformation.dwThreadId = static_cast<DWORD>(child->pid);  // the main thread's id is the pid
    return true;
}

DWORD WaitForSingleObject(const Handle& handle, DWORD milliseconds)
{
    Orphans().ReapThoseEnded();
    if (const DWORD planted = common::PlantedFailure(FileService::WaitForProcess); planted != ErrorSuccess) {
        posix::FailWith(planted);
        return WaitFailed;
    }
    if (!handle.Valid()) {
        posix::FailWith(ErrorInvalidHandle);
        return WaitFailed;
    }
    return handle.object_->Process().Wait(milliseconds);
}

bool GetExitCodeProcess(const Handle& handle, DWORD& exitCode)
{
    Orphans().ReapThoseEnded();
    if (const DWORD planted = common::PlantedFailure(FileService::WaitForProcess); planted != ErrorSuccess) {
        return posix::FailWith(planted);
    }
    if (!handle.Valid()) return posix::FailWith(ErrorInvalidHandle);
    exitCode = handle.object_->Process().ExitCode();
    return true;
}

bool TerminateProcess(const Handle& handle, DWORD exitCode)
{
    Orphans().ReapThoseEnded();
    if (!handle.Valid() || handle.object_->IsThread()) return posix::FailWith(ErrorInvalidHandle);
    return handle.object_->Process().Terminate(exitCode);
}

bool CloseHandle(Handle& handle)
{
    Orphans().ReapThoseEnded();
    if (!handle.Valid()) return posix::FailWith(ErrorInvalidHandle);
    handle.object_.reset();
    return true;
}

}  // namespace win32
