// The forked installation run, and the wrappers (ld --wrap) around the platform layer's disk-changing calls that let the child die at a chosen one.
#include "ChildRun.h"

#include "SetupWindows.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <sstream>

namespace faults {
namespace {

// Set in the child only; the parent's calls pass straight through.
bool g_counting = false;
// One counter per kind, indexed by the enumerator's value, with slot 0 (Any) as the total.
// Attributes has to stay the last enumerator, or a later one would be counted past the end.
long g_calls[static_cast<int>(Mutation::Attributes) + 1] = {};
std::optional<KillPoint> g_kill;

// Counts one call of `kind`; true when the child must die at it.
bool DiesAt(Mutation kind)
{
    if (!g_counting) return false;
    ++g_calls[static_cast<int>(Mutation::Any)];
    ++g_calls[static_cast<int>(kind)];
    // The counters are raised first, so ordinals run from 1. With {Any, 3}, a rename, an unlink
    // and a mkdir bring the total to 3 and the mkdir dies. The second test keeps a call from
    // matching the counter of a kind that it did not raise.
    return g_kill && g_calls[static_cast<int>(g_kill->kind)] == g_kill->ordinal &&
           (g_kill->kind == Mutation::Any || g_kill->kind == kind);
}

// SIGKILL runs no destructor or handler, so the disk stays as the calls before it left it. No
// record reaches the parent either, since the child sends them only at its end.
[[noreturn]] void Die()
{
    ::kill(::getpid(), SIGKILL);
    ::_exit(125);  // not reached
}

void Check(Mutation kind)
{
    if (DiesAt(kind)) Die();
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
        // Armed only once the windows are built, so that ordinal 1 is the first counted call of
        // the run itself.
        g_kill = options.kill;
        g_counting = true;
        // The inner handlers let counting stop and the boxes be collected even after an exception;
        // the outer one takes failures around the run, such as in building the windows.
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
    // Close-on-exec keeps the write end out of programs the child starts; one that outlived the
    // child would otherwise hold the pipe open and delay the end of file awaited below.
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
    // The pipe is drained before waitpid, because a child whose records exceed the pipe's capacity
    // blocks in write until they are read and would never exit.
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            outcome.timedOut = true;
            ::kill(child, SIGKILL);
            break;
        }
        pollfd readable{pipe[0], POLLIN, 0};
        // Waits for the time left, but at most a second: 120000 ms give 1000, 300 ms give 300. A
        // timeout or an error only goes round again, to where the deadline is checked.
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

    // Records "BDone" and "N12", each with its NUL, give the box "Done" and 12 mutations. A last
    // piece without a NUL is dropped, and of several "E" records the last one stays.
    std::size_t start = 0;
    while (start < records.size()) {
        const std::size_t end = records.find('\0', start);
        if (end == std::string::npos) break;
        const std::string record = records.substr(start, end - start);
        if (!record.empty() && record[0] == 'B') outcome.boxes.push_back(record.substr(1));
        if (!record.empty() && record[0] == 'E') outcome.error = record.substr(1);
        if (!record.empty() && record[0] == 'N') outcome.mutations = std::stol(record.substr(1));
        start = end + 1;
    }
    if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
    // Exit status 0 also follows an exception that RunChild caught, so `finished` may stand beside
    // a filled `error`.
    outcome.finished = !outcome.timedOut && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // The deadline's kill is a SIGKILL too, so `timedOut` has to be ruled out.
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

using faults::Check;
using faults::Mutation;

// The check comes before the real call, here and in the wrappers below, so a call that then fails
// has been counted too.
int __wrap_rename(const char* from, const char* to)
{
    Check(Mutation::Rename);
    return __real_rename(from, to);
}
int __wrap_renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags)
{
    Check(Mutation::Rename);
    return __real_renameat2(fromFolder, from, toFolder, to, flags);
}
int __wrap_unlink(const char* path)
{
    Check(Mutation::Unlink);
    return __real_unlink(path);
}
int __wrap_rmdir(const char* path)
{
    Check(Mutation::Remove);
    return __real_rmdir(path);
}
int __wrap_mkdir(const char* path, mode_t mode)
{
    Check(Mutation::MakeFolder);
    return __real_mkdir(path, mode);
}
ssize_t __wrap_copy_file_range(int from, off64_t* fromOffset, int to, off64_t* toOffset, size_t length, unsigned flags)
{
    // DiesAt instead of Check, because a part has to be copied before the child dies: 4096 bytes
    // when 1 MiB is asked for, all 100 when 100 are.
    if (faults::DiesAt(Mutation::Copy)) {
        __real_copy_file_range(from, fromOffset, to, toOffset, length < 4096 ? length : 4096, flags);
        faults::Die();
    }
    return __real_copy_file_range(from, fromOffset, to, toOffset, length, flags);
}
// Shares the Copy counter with copy_file_range. It counts calls, not files: a file copied in three
// calls raises it by three.
ssize_t __wrap_sendfile(int to, int from, off_t* offset, size_t length)
{
    if (faults::DiesAt(Mutation::Copy)) {
        __real_sendfile(to, from, offset, length < 4096 ? length : 4096);
        faults::Die();
    }
    return __real_sendfile(to, from, offset, length);
}
// The new process gets its own copy of the counters, so its calls before an exec never reach the
// reported total.
pid_t __wrap_fork()
{
    Check(Mutation::Start);
    return __real_fork();
}
int __wrap_open(const char* path, int flags, ...)
{
    mode_t mode = 0;
    // O_TMPFILE contains the O_DIRECTORY bit, so all its bits must match, or a plain open of a
    // folder would count as a creation. Callers pass a mode only with these flags; reading it
    // without one would be undefined.
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list arguments;
        va_start(arguments, flags);
        mode = static_cast<mode_t>(va_arg(arguments, int));
        va_end(arguments);
        Check(Mutation::Create);
    }
    return __real_open(path, flags, mode);
}
// Symbolic and hard links share the Create counter with the creating opens.
int __wrap_symlink(const char* target, const char* path)
{
    Check(Mutation::Create);
    return __real_symlink(target, path);
}
int __wrap_link(const char* from, const char* to)
{
    Check(Mutation::Create);
    return __real_link(from, to);
}
int __wrap_linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags)
{
    Check(Mutation::Create);
    return __real_linkat(fromFolder, from, toFolder, to, flags);
}
int __wrap_chmod(const char* path, mode_t mode)
{
    Check(Mutation::Attributes);
    return __real_chmod(path, mode);
}
int __wrap_fchmod(int fd, mode_t mode)
{
    Check(Mutation::Attributes);
    return __real_fchmod(fd, mode);
}
int __wrap_fsetxattr(int fd, const char* name, const void* value, size_t size, int flags)
{
    Check(Mutation::Attributes);
    return __real_fsetxattr(fd, name, value, size, flags);
}
}
