// The forked installation run, and the wrappers (ld --wrap) around the platform layer's disk-changing calls that let the child die or fail at a chosen one.
#include "ChildRun.h"

#include "SetupWindows.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sstream>

namespace faults {
namespace {

// Set in the child only; the parent's calls pass straight through, and so do those of a program
// the child starts, between its fork and its exec.
bool g_counting = false;
long g_calls[static_cast<int>(Mutation::Write) + 1] = {};
std::optional<CallPoint> g_kill;
std::vector<CallPoint> g_fail;
bool g_tracing = false;
std::vector<MutationCall> g_traced;

enum class Verdict { Proceed, Die, Fail };

bool Reached(const CallPoint& point, Mutation kind)
{
    return g_calls[static_cast<int>(point.kind)] == point.ordinal && (point.kind == Mutation::Any || point.kind == kind);
}

// The host path of what the descriptor `fd` stands for, as /proc tells it.
std::string PathOf(int fd)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char resolved[4096];
    const ssize_t n = ::readlink(link, resolved, sizeof resolved);
    return n > 0 ? std::string(resolved, static_cast<std::size_t>(n)) : std::string("?");
}

// The host path that `path` names relative to the folder descriptor `folder`.
std::string PathAt(int folder, const char* path)
{
    if (path == nullptr) return {};
    if (folder == AT_FDCWD || path[0] == '/') return path;
    return PathOf(folder) + "/" + path;
}

// Counts one call of `kind` on `path` (and `to`); what the child does at it.
Verdict Judge(Mutation kind, const std::function<std::string()>& path = {}, const std::function<std::string()>& to = {})
{
    if (!g_counting) return Verdict::Proceed;
    ++g_calls[static_cast<int>(Mutation::Any)];
    ++g_calls[static_cast<int>(kind)];
    if (g_tracing) g_traced.push_back({kind, path ? path() : std::string(), to ? to() : std::string()});
    if (g_kill && Reached(*g_kill, kind)) return Verdict::Die;
    for (const CallPoint& point : g_fail) {
        if (Reached(point, kind)) return Verdict::Fail;
    }
    return Verdict::Proceed;
}

// SIGKILL runs no destructor or handler, so the disk stays as the calls before it left it. No
// record reaches the parent either, since the child sends them only at its end.
[[noreturn]] void Die()
{
    ::kill(::getpid(), SIGKILL);
    ::_exit(125);  // not reached
}

// Counts the call; dies at the kill point, and tells whether the call must fail instead of taking effect.
bool Fails(Mutation kind, const std::function<std::string()>& path = {}, const std::function<std::string()>& to = {})
{
    const Verdict verdict = Judge(kind, path, to);
    if (verdict == Verdict::Die) Die();
    return verdict == Verdict::Fail;
}

int FailWith(int error)
{
    errno = error;
    return -1;
}

// A pipe may take fewer bytes than offered, so the rest goes out in further rounds. An error other
// than an interruption ends the writing quietly, and the parent drops the record that was cut.
void WriteAll(int fd, const std::string& bytes)
{
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        written += static_cast<std::size_t>(n);
    }
}

// In the child: the run, then its boxes ("B" + text), an escaped error ("E" + text) and the count
// ("N" + number), each record ended by a NUL, since a box text may hold any other byte.
[[noreturn]] void RunChild(const ChildRunOptions& options, int report)
{
    if (options.fileSizeLimit) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{*options.fileSizeLimit, *options.fileSizeLimit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    std::string records;
    try {
        installer_testing::SetupWindows windows;
        windows.Driver().SetProgramFileName(options.programFile);
        for (int i = 0; i < 64; ++i) windows.Driver().Answer(vcl::headless::BoxAnswer::Press(mrOk));
        g_kill = options.kill;
        g_fail = options.fail;
        g_tracing = options.traceCalls;
        g_counting = true;
        try {
            FMain->Show();
            if (options.typedTarget) FMain->eInstallDir->SetText(*options.typedTarget);
            FMain->bNext->Click();
        } catch (const std::exception& error) {
            records += std::string("E") + error.what() + '\0';
        } catch (...) {
            records += std::string("Eunknown error") + '\0';
        }
        g_counting = false;
        for (const vcl::headless::BoxRecord& box : windows.Driver().Boxes()) records += "B" + box.Text + '\0';
    } catch (const std::exception& error) {
        records += std::string("E") + error.what() + '\0';
    }
    records += "N" + std::to_string(g_calls[static_cast<int>(Mutation::Any)]) + '\0';
    // A traced call: its kind, the length of its path, ":", the path, then `to`; a path may hold any byte but NUL.
    for (const MutationCall& call : g_traced) {
        records += "C" + std::string(1, static_cast<char>('0' + static_cast<int>(call.kind))) +
                   std::to_string(call.path.size()) + ":" + call.path + call.to + '\0';
    }
    WriteAll(report, records);
    // _exit, not exit: GoogleTest's and the test program's handlers belong to the parent.
    ::_exit(0);
}

}  // namespace

std::string ChildRunOutcome::Describe() const
{
    std::ostringstream text;
    text << (finished ? "finished" : killedAtPoint ? "killed at its point" : timedOut ? "timed out" : "died");
    if (signal != 0) text << " by signal " << signal;
    if (!error.empty()) text << ", error: " << error;
    text << ", boxes:";
    for (const std::string& box : boxes) text << " [" << box << "]";
    return text.str();
}

ChildRunOutcome RunInstallationInChild(const ChildRunOptions& options)
{
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork");
    if (child == 0) {
        ::close(pipe[0]);
        RunChild(options, pipe[1]);
    }
    ::close(pipe[1]);

    ChildRunOutcome outcome;
    const auto deadline = std::chrono::steady_clock::now() + options.deadline;
    std::string records;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            outcome.timedOut = true;
            ::kill(child, SIGKILL);
            break;
        }
        pollfd readable{pipe[0], POLLIN, 0};
        const int ready = ::poll(&readable, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) continue;
        char buffer[65536];
        const ssize_t n = ::read(pipe[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        records.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipe[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }

    std::size_t start = 0;
    while (start < records.size()) {
        const std::size_t end = records.find('\0', start);
        if (end == std::string::npos) break;
        const std::string record = records.substr(start, end - start);
        if (!record.empty() && record[0] == 'B') outcome.boxes.push_back(record.substr(1));
        if (!record.empty() && record[0] == 'E') outcome.error = record.substr(1);
        if (!record.empty() && record[0] == 'N') outcome.mutations = std::stol(record.substr(1));
        if (record.size() > 2 && record[0] == 'C') {
            const std::size_t colon = record.find(':', 2);
            const std::size_t length = std::stoul(record.substr(2, colon - 2));
            outcome.calls.push_back({static_cast<Mutation>(record[1] - '0'), record.substr(colon + 1, length),
                                     record.substr(colon + 1 + length)});
        }
        start = end + 1;
    }
    if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
    outcome.finished = !outcome.timedOut && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    outcome.killedAtPoint = !outcome.timedOut && options.kill && outcome.signal == SIGKILL;
    return outcome;
}

}  // namespace faults

// The wrappers: the linker sends the platform layer's calls here (--wrap=<name>), and __real_<name> is libc's.
extern "C" {
int __real_rename(const char*, const char*);
int __real_renameat2(int, const char*, int, const char*, unsigned);
int __real_unlink(const char*);
int __real_rmdir(const char*);
int __real_mkdir(const char*, mode_t);
ssize_t __real_copy_file_range(int, off64_t*, int, off64_t*, size_t, unsigned);
ssize_t __real_sendfile(int, int, off_t*, size_t);
pid_t __real_fork();
int __real_open(const char*, int, ...);
int __real_symlink(const char*, const char*);
int __real_link(const char*, const char*);
int __real_linkat(int, const char*, int, const char*, int);
int __real_chmod(const char*, mode_t);
int __real_fchmod(int, mode_t);
int __real_fsetxattr(int, const char*, const void*, size_t, int);
int __real_lsetxattr(const char*, const char*, const void*, size_t, int);
ssize_t __real_write(int, const void*, size_t);

using faults::Fails;
using faults::FailWith;
using faults::Mutation;
using faults::PathAt;
using faults::PathOf;

int __wrap_rename(const char* from, const char* to)
{
    if (Fails(Mutation::Rename, [&] { return std::string(from); }, [&] { return std::string(to); })) return FailWith(EIO);
    return __real_rename(from, to);
}
int __wrap_renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags)
{
    if (Fails(Mutation::Rename, [&] { return PathAt(fromFolder, from); }, [&] { return PathAt(toFolder, to); })) {
        return FailWith(EIO);
    }
    return __real_renameat2(fromFolder, from, toFolder, to, flags);
}
int __wrap_unlink(const char* path)
{
    if (Fails(Mutation::Unlink, [&] { return std::string(path); })) return FailWith(EIO);
    return __real_unlink(path);
}
int __wrap_rmdir(const char* path)
{
    if (Fails(Mutation::Remove, [&] { return std::string(path); })) return FailWith(EIO);
    return __real_rmdir(path);
}
int __wrap_mkdir(const char* path, mode_t mode)
{
    if (Fails(Mutation::MakeFolder, [&] { return std::string(path); })) return FailWith(EIO);
    return __real_mkdir(path, mode);
}
// A copy killed at its call is cut after 4 KiB; one that fails has copied nothing.
ssize_t __wrap_copy_file_range(int from, off64_t* fromOffset, int to, off64_t* toOffset, size_t length, unsigned flags)
{
    const auto verdict = faults::Judge(Mutation::Copy, [&] { return PathOf(from); }, [&] { return PathOf(to); });
    if (verdict == faults::Verdict::Die) {
        __real_copy_file_range(from, fromOffset, to, toOffset, length < 4096 ? length : 4096, flags);
        faults::Die();
    }
    if (verdict == faults::Verdict::Fail) return FailWith(EIO);
    return __real_copy_file_range(from, fromOffset, to, toOffset, length, flags);
}
ssize_t __wrap_sendfile(int to, int from, off_t* offset, size_t length)
{
    const auto verdict = faults::Judge(Mutation::Copy, [&] { return PathOf(from); }, [&] { return PathOf(to); });
    if (verdict == faults::Verdict::Die) {
        __real_sendfile(to, from, offset, length < 4096 ? length : 4096);
        faults::Die();
    }
    if (verdict == faults::Verdict::Fail) return FailWith(EIO);
    return __real_sendfile(to, from, offset, length);
}
pid_t __wrap_fork()
{
    if (Fails(Mutation::Start)) return FailWith(EAGAIN);
    const pid_t pid = __real_fork();
    // The started program's own calls, before its exec, are not the run's.
    if (pid == 0) faults::g_counting = false;
    return pid;
}
int __wrap_open(const char* path, int flags, ...)
{
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list arguments;
        va_start(arguments, flags);
        mode = static_cast<mode_t>(va_arg(arguments, int));
        va_end(arguments);
        if (Fails(Mutation::Create, [&] { return std::string(path); })) return FailWith(EIO);
    }
    return __real_open(path, flags, mode);
}
int __wrap_symlink(const char* target, const char* path)
{
    if (Fails(Mutation::Create, [&] { return std::string(path); }, [&] { return std::string(target); })) {
        return FailWith(EIO);
    }
    return __real_symlink(target, path);
}
int __wrap_link(const char* from, const char* to)
{
    if (Fails(Mutation::Create, [&] { return std::string(from); }, [&] { return std::string(to); })) return FailWith(EIO);
    return __real_link(from, to);
}
int __wrap_linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags)
{
    // An O_TMPFILE copy is named by linking its descriptor: its path is empty then.
    if (Fails(Mutation::Create, [&] { return from != nullptr && from[0] == '\0' ? PathOf(fromFolder) : PathAt(fromFolder, from); },
              [&] { return PathAt(toFolder, to); })) {
        return FailWith(EIO);
    }
    return __real_linkat(fromFolder, from, toFolder, to, flags);
}
int __wrap_chmod(const char* path, mode_t mode)
{
    if (Fails(Mutation::Attributes, [&] { return std::string(path); })) return FailWith(EIO);
    return __real_chmod(path, mode);
}
int __wrap_fchmod(int fd, mode_t mode)
{
    if (Fails(Mutation::Attributes, [&] { return PathOf(fd); })) return FailWith(EIO);
    return __real_fchmod(fd, mode);
}
int __wrap_fsetxattr(int fd, const char* name, const void* value, size_t size, int flags)
{
    if (Fails(Mutation::Attributes, [&] { return PathOf(fd); })) return FailWith(EIO);
    return __real_fsetxattr(fd, name, value, size, flags);
}
// Only a write into a file changes the disk: one into a pipe (the report to the parent, a started
// program's) is none.
ssize_t __wrap_write(int fd, const void* bytes, size_t length)
{
    struct stat status {};
    if (!faults::g_counting || ::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return __real_write(fd, bytes, length);
    const auto verdict = faults::Judge(Mutation::Write, [&] { return PathOf(fd); });
    if (verdict == faults::Verdict::Die) {
        __real_write(fd, bytes, length / 2);
        faults::Die();
    }
    if (verdict == faults::Verdict::Fail) return FailWith(EIO);
    return __real_write(fd, bytes, length);
}
int __wrap_lsetxattr(const char* path, const char* name, const void* value, size_t size, int flags)
{
    if (Fails(Mutation::Attributes, [&] { return std::string(path); })) return FailWith(EIO);
    return __real_lsetxattr(path, name, value, size, flags);
}
}
