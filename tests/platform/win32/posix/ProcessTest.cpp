// Starting, waiting for and closing processes: failed starts, time-outs, the child's folder, words,
// descriptors, session and signals, and no zombie left behind.
#include "win32/CommandLine.h"
#include "win32/LastError.h"
#include "win32/Process.h"
#include "win32/posix/UniqueFd.h"
#include "ParamLabel.h"

#include "TempDrive.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using testing_support::PrintTo;

namespace fs = std::filesystem;
using namespace win32;
using testing_support::ReadFile;
using testing_support::TempDrive;
using testing_support::WriteFile;
using win32::posix::UniqueFd;
using Clock = std::chrono::steady_clock;

// The time-out that the setup's own waits use.
constexpr DWORD SetupTimeout = 1000;

// Reads the steady clock, so a change of the wall clock cannot upset the bounds. The cast cuts off
// fractions: 499.9 ms counts as 499 and still passes a limit of 500.
long long MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// The program in quotes (its backslashes are plain), each argument quoted for the splitter.
std::string Line(const std::string& program, const std::vector<std::string>& arguments = {})
{
    // The program's path is not escaped, so it must hold no quote itself. Arguments go through
    // QuoteArgument, because a quote or a trailing backslash in them would otherwise shift the
    // word borders.
    std::string line = "\"" + program + "\"";
    for (const std::string& argument : arguments) line += " " + QuoteArgument(argument);
    return line;
}

// Starts a child with the flags shared by these tests and leaves its handles and ids in `info`.
// The result is handed back unchecked, since some tests expect the start to fail.
bool Start(const std::string& commandLine, const std::string& folder, PROCESS_INFORMATION& info)
{
    STARTUPINFOA startup;
    startup.dwFlags = StartfUseShowWindow;
    startup.wShowWindow = SwHide;
    return CreateProcessA(commandLine, CreateNewConsole | NormalPriorityClass, folder, startup, info);
}

// The id is a plain number beside the handles, so it still names the child after CloseHandle has
// emptied them; several tests rely on that.
pid_t PidOf(const PROCESS_INFORMATION& info) { return static_cast<pid_t>(info.dwProcessId); }

// True when `pid` is no child of ours any more, neither running nor a zombie.
bool Reaped(pid_t pid)
{
    int status = 0;
    // WNOHANG gives 0 for a running child and its pid for a zombie; ECHILD alone means that
    // somebody has reaped it before. Asking about a zombie reaps it here and answers false, so a
    // second question would answer true: ask once, after the call under test.
    return ::waitpid(pid, &status, WNOHANG) == -1 && errno == ECHILD;
}

// Our children as they stand, running or ended and unreaped, read from /proc.
std::set<pid_t> OurChildren()
{
    std::set<pid_t> children;
    const std::string self = std::to_string(::getpid());
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        // Process folders in /proc have names made of digits alone; entries such as "self" or
        // "meminfo" are passed over.
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string stat = ReadFile(entry.path() / "stat");
        const std::size_t nameEnd = stat.rfind(')');  // the command name may hold blanks and parentheses
        if (nameEnd == std::string::npos) continue;
        // Behind the last parenthesis come the state and the parent's id. From "42 (a) b) S 7 1"
        // the rest is " S 7 1", which gives state "S" and parent "7"; searching for the first
        // parenthesis would have read "b)" as the state.
        std::istringstream fields(stat.substr(nameEnd + 1));
        std::string state;
        std::string parent;
        fields >> state >> parent;
        // Both ids are decimal text here, so they are compared as strings. A zombie keeps its
        // entry in /proc until it is reaped and is therefore counted too.
        if (parent == self) children.insert(std::stoi(name));
    }
    return children;
}

// Blocks until the child `pid` has ended and leaves it unreaped; false when it is no child of ours.
bool AwaitEndWithoutReaping(pid_t pid)
{
    siginfo_t info{};
    int result = 0;
    // WNOWAIT leaves the ended child waitable, so that the call tested afterwards finds a real
    // zombie. A signal that interrupts the wait starts it again; another error, such as ECHILD,
    // ends the loop with a result other than 0.
    while ((result = ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT)) != 0 && errno == EINTR) {
    }
    return result == 0 && info.si_pid == pid;
}

// Gives each test a drive T: of its own with a working folder and two files that cannot be run.
// Commands name files in Windows form ("T:\\work"), while the checks look at the same files
// through drive_.Host.
class ProcessTest : public testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(drive_.Host("work"));
        // The two files fail for different reasons: plain.txt lacks the execute permission, while
        // garbage has it and fails by its content, which the kernel knows no format for.
        WriteFile(drive_.Host("plain.txt"), "not a program\n");
        ::chmod(drive_.Host("plain.txt").c_str(), 0644);
        WriteFile(drive_.Host("garbage"), std::string("\x01\x02\x03\x04 neither ELF nor script\n"));
        ::chmod(drive_.Host("garbage").c_str(), 0755);
    }

    // Writes an executable shell script on the drive.
    void WriteScript(const std::string& relative, const std::string& body)
    {
        // The first line names the interpreter, so the kernel can run the file itself and no shell
        // has to be put before it on the command line.
        WriteFile(drive_.Host(relative), "#!/bin/sh\n" + body);
        ::chmod(drive_.Host(relative).c_str(), 0755);
    }

    // Runs `commandLine` in T:\work and waits for its end.
    void Run(const std::string& commandLine)
    {
        PROCESS_INFORMATION info;
        // A failed ASSERT leaves this helper but not the test that called it; the test goes on to
        // compare files that the child may not have written.
        ASSERT_TRUE(Start(commandLine, "T:\\work", info));
        ASSERT_EQ(WaitForSingleObject(info.hProcess, 10000), WaitObject0);
        // Nothing else here collects the child, so this holds only if the wait above reaped it.
        EXPECT_TRUE(Reaped(PidOf(info)));
    }

    // Reads what a child left in its working folder, where the relative names in the scripts lead.
    std::string WorkFile(const std::string& name) const { return ReadFile(drive_.Host("work/" + name)); }

    TempDrive drive_{'T'};
};

// One start that must fail; the label becomes part of the test's name.
struct FailedStart {
    const char* label;
    std::string commandLine;
    std::string folder;
};

// Takes the drive from ProcessTest and adds the parameter through WithParamInterface, since
// TestWithParam would bring in a second testing::Test base.
class ProcessStartFailure : public ProcessTest, public testing::WithParamInterface<FailedStart> {};

TEST_P(ProcessStartFailure, FailsAtOnceAndLeavesNothingRunning)
{
    // Compared with the set after the failed start: a child forked for the attempt and left
    // behind, even as a zombie, would show up as an extra id.
    const std::set<pid_t> childrenBefore = OurChildren();
    PROCESS_INFORMATION info;
    const Clock::time_point start = Clock::now();
    EXPECT_FALSE(Start(GetParam().commandLine, GetParam().folder, info));
    EXPECT_LT(MillisecondsSince(start), 500);
    // A caller may look at `info` after a failure, so it must hold neither a handle nor an id of a
    // child that never ran.
    EXPECT_FALSE(info.hProcess.Valid());
    EXPECT_FALSE(info.hThread.Valid());
    EXPECT_EQ(info.dwProcessId, 0u);
    EXPECT_EQ(OurChildren(), childrenBefore);
}

// The cases go from lines without a program, through programs that cannot be run, to unusable
// folders. The folder cases use /bin/true, which can be started, so the folder alone makes them
// fail. The file of unknown format must fail too, and not be handed to a shell as execvp would do.
INSTANTIATE_TEST_SUITE_P(
    ProcessStarts, ProcessStartFailure,
    testing::Values(FailedStart{"emptyLine", "", "T:\\work"}, FailedStart{"blankLine", "   ", "T:\\work"},
                    FailedStart{"missingProgram", "T:\\missing\\tar.exe -xf a.tar", "T:\\work"},
                    FailedStart{"missingHostProgram", "/nonexistent/tamborels-tool", "T:\\work"},
                    FailedStart{"programIsAFolder", "T:\\work", "T:\\work"},
                    FailedStart{"programNotExecutable", "T:\\plain.txt", "T:\\work"},
                    FailedStart{"programOfUnknownFormat", "T:\\garbage", "T:\\work"},
                    FailedStart{"uncProgram", "\\\\server\\share\\tar.exe", "T:\\work"},
                    FailedStart{"missingFolder", "/bin/true", "T:\\missing"},
                    FailedStart{"folderIsAFile", "/bin/true", "T:\\plain.txt"},
                    FailedStart{"uncFolder", "/bin/true", "\\\\server\\share"}),
    testing_support::NamedByLabel());

// The last-error codes of failed starts, as CreateProcessA gives them.
TEST_F(ProcessTest, AFailedStartSaysWhy)
{
    PROCESS_INFORMATION info;
    // Clears what an earlier call left behind. No reset is needed between the three starts,
    // because each expects a different code from the one before it, so a stale code cannot pass.
    SetLastError(ErrorSuccess);
    EXPECT_FALSE(Start("\"/bin/true\"", "T:\\missing", info));
    EXPECT_EQ(GetLastError(), ErrorDirectory) << "a working folder that cannot be entered";
    EXPECT_FALSE(Start("\"T:\\garbage\"", "T:\\work", info));
    EXPECT_EQ(GetLastError(), ErrorBadExeFormat) << "a file that is no program";
    EXPECT_FALSE(Start("\"T:\\plain.txt\"", "T:\\work", info));
    EXPECT_EQ(GetLastError(), ErrorAccessDenied) << "a file nobody may run";
}

TEST_F(ProcessTest, ChildThatEndsAtOnceIsWaitedForAtOnce)
{
    PROCESS_INFORMATION info;
    ASSERT_TRUE(Start("/bin/true", "T:\\work", info));
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(WaitForSingleObject(info.hProcess, SetupTimeout), WaitObject0);
    // The limit lies below SetupTimeout: a wait that noticed the end only when its 1000 ms ran out
    // would still return, but fail here.
    EXPECT_LT(MillisecondsSince(start), 700);
    EXPECT_TRUE(Reaped(PidOf(info)));
}

TEST_F(ProcessTest, EndedChildIsSignalledWithoutDelay)
{
    PROCESS_INFORMATION info;
    ASSERT_TRUE(Start("/bin/true", "T:\\work", info));
    // The child has certainly ended before the wait begins, so the wait must look at its present
    // state first; one that listened only for a coming end would miss it and run for 10 s.
    ASSERT_TRUE(AwaitEndWithoutReaping(PidOf(info)));
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(WaitForSingleObject(info.hProcess, 10000), WaitObject0);
    EXPECT_LT(MillisecondsSince(start), 250);
    EXPECT_TRUE(Reaped(PidOf(info)));
}

TEST_F(ProcessTest, WaitTimesOutWhileTheChildRunsThenSeesItsEnd)
{
    PROCESS_INFORMATION info;
    // Taken before the start, so the child's 1.5 s cannot begin earlier than the measured time.
    // The first wait ends at about 1000 ms, the child at about 1500 ms, and the second wait must
    // follow soon after.
    const Clock::time_point start = Clock::now();
    ASSERT_TRUE(Start(Line("/bin/sleep", {"1.5"}), "T:\\work", info));
    EXPECT_EQ(WaitForSingleObject(info.hProcess, SetupTimeout), WaitTimeout);
    // A little below the 1000 ms asked for, to allow for rounding; a wait that gave up clearly too
    // early still fails.
    EXPECT_GE(MillisecondsSince(start), 990);
    // Signal 0 sends nothing and checks that the process exists. A zombie exists too, so this
    // shows that the timed-out wait did not reap the child.
    EXPECT_EQ(::kill(PidOf(info), 0), 0);  // still there, running or ended
    EXPECT_EQ(WaitForSingleObject(info.hProcess, 10000), WaitObject0);
    EXPECT_LT(MillisecondsSince(start), 2800);
    EXPECT_TRUE(Reaped(PidOf(info)));
}

TEST_F(ProcessTest, ZeroTimeoutPollsARunningChild)
{
    PROCESS_INFORMATION info;
    ASSERT_TRUE(Start(Line("/bin/sleep", {"30"}), "T:\\work", info));
    const Clock::time_point start = Clock::now();
    // A time-out of 0 asks for the state and returns at once, and both handles must say that the
    // child still runs.
    EXPECT_EQ(WaitForSingleObject(info.hProcess, 0), WaitTimeout);
    EXPECT_EQ(WaitForSingleObject(info.hThread, 0), WaitTimeout);
    EXPECT_LT(MillisecondsSince(start), 250);
    // The sleep would last 30 s, so the child is killed here to let the wait and the reaping be
    // checked quickly.
    ASSERT_EQ(::kill(PidOf(info), SIGKILL), 0);
    EXPECT_EQ(WaitForSingleObject(info.hProcess, 10000), WaitObject0);
    EXPECT_TRUE(Reaped(PidOf(info)));
}

// Words that go wrong easily on the way through quoting and splitting: quotes, backslashes before
// a closing quote, line breaks, characters special to a shell, and bytes that are not valid UTF-8.
// They must arrive byte for byte.
const std::vector<std::string> NastyArguments = {
    "a b\"c", "", " ", "\"", "\"\"", "C:\\Tamborels\\", "x\\\\", "\\\"", "-xvf", "--file=a b", "line\nbreak",
    "tab\there", "$HOME `id` 'q' & | ; *", "caf\xE9 \xFF\xFE\x80", "Pl\xC3\xA0nol \xE2\x82\xAC",
};

TEST_F(ProcessTest, ChildStartsInTheMappedFolderWithTheWordsAsGiven)
{
    // The script numbers its arguments from 1 and writes each into a file of its own. Using printf
    // %s adds no line break, so the files can be compared exactly.
    WriteScript("my tools/show args", "pwd -P > where\n"
                                      "i=0\n"
                                      "for a; do i=$((i+1)); printf %s \"$a\" > \"arg$i\"; done\n"
                                      "printf %s \"$i\" > count\n");
    fs::create_directories(drive_.Host("work dir"));
    PROCESS_INFORMATION info;
    ASSERT_TRUE(Start(Line("T:\\my tools\\show args", NastyArguments), "T:\\work dir", info));
    ASSERT_EQ(WaitForSingleObject(info.hProcess, 10000), WaitObject0);

    const auto read = [&](const std::string& name) { return ReadFile(drive_.Host("work dir/" + name)); };
    // The script prints its folder with links resolved (pwd -P), so the expected path is made
    // canonical as well; a temporary folder reached through a link would differ otherwise.
    EXPECT_EQ(read("where"), fs::canonical(drive_.Host("work dir")).string() + "\n");
    // Ends the test when the number of words is wrong, as one word split in two would make all
    // later comparisons fail as well.
    ASSERT_EQ(read("count"), std::to_string(NastyArguments.size()));
    for (std::size_t i = 0; i < NastyArguments.size(); ++i) {
        EXPECT_EQ(read("arg" + std::to_string(i + 1)), NastyArguments[i]) << "argument " << i + 1;
    }
}

TEST_F(ProcessTest, HostProgramPathRunsAsGiven)
{
    // Written out by hand, in the quoting of Windows, not of the shell.
    Run(R"(/bin/sh -c "printf %s \"$1\" > arg; pwd -P > where" sh "a b\"c")");
    // The shell takes the word after the script, "sh", as $0, so the last word is $1. In the
    // Windows rules a backslash before a quote makes it a plain character: "a b\"c" becomes a b"c.
    EXPECT_EQ(WorkFile("arg"), "a b\"c");
    EXPECT_EQ(WorkFile("where"), fs::canonical(drive_.Host("work")).string() + "\n");
}

TEST_F(ProcessTest, StandInsOfForbiddenCharactersReachTheProgramAsTheHostSpellsThem)
{
    // A host file `a "b.tar` reads as "a\uF022b.tar" in Windows form; the program gets the host name.
    Run(Line("/bin/sh", {"-c", "printf %s \"$1\" > arg", "sh", "a \xEF\x80\xA2" "b\xEF\x80\xAA.tar"}));
    // U+F022 stands for 0x22, the quote, and U+F02A for 0x2A, the asterisk. The literal above is
    // split before the "b", which would otherwise be read as a further digit of the escape \xA2.
    EXPECT_EQ(WorkFile("arg"), "a \"b*.tar");
}

TEST_F(ProcessTest, ProgramSeesItsHostPathAsArgumentZero)
{
    fs::create_directories(drive_.Host("bin"));
    // The program is reached through a link, so the test also shows that argument zero is the path
    // that was asked for, not the link's target /bin/cp.
    fs::create_symlink("/bin/cp", drive_.Host("bin/cp"));
    Run(Line("T:\\bin\\cp", {"/proc/self/cmdline", "cmdline"}));
    const std::string hostProgram = drive_.Host("bin/cp").string();
    // The kernel ends every word in cmdline with a zero byte. It is added as a character, because
    // as a string literal it would count as an empty string and add nothing.
    EXPECT_EQ(WorkFile("cmdline"), hostProgram + '\0' + "/proc/self/cmdline" + '\0' + "cmdline" + '\0');
}

TEST_F(ProcessTest, EmptyFolderMeansOurCurrentFolder)
{
    PROCESS_INFORMATION info;
    // The output goes to a full host path, since the child's folder is the test program's own and
    // not one on the drive.
    ASSERT_TRUE(Start(Line("/bin/sh", {"-c", "pwd -P > \"$1\"", "sh", drive_.Host("where").string()}), "", info));
    ASSERT_EQ(WaitForSingleObject(info.hProcess, 10000), WaitObject0);
    EXPECT_EQ(ReadFile(drive_.Host("where")), fs::canonical(fs::current_path()).string() + "\n");
}

TEST_F(ProcessTest, ChildGetsOurEnvironment)
{
    // Set in this process before the start, so the child can know the value only by inheriting it.
    // The second variable printed below shows that the drive's mapping reaches the child in the
    // same way.
    ASSERT_EQ(::setenv("TAMBORELS_PROCESS_TEST", "value with blanks", 1), 0);
    Run(Line("/bin/sh", {"-c", "printf '%s|%s' \"$TAMBORELS_PROCESS_TEST\" \"$TAMBORELS_DRIVE_T\" > env"}));
    ::unsetenv("TAMBORELS_PROCESS_TEST");
    EXPECT_EQ(WorkFile("env"), "value with blanks|" + drive_.Root().string());
}

// Points our standard output and error at a file for as long as it lives.
class OwnStreamsCaptured {
public:
    explicit OwnStreamsCaptured(const fs::path& file)
    {
        // Text still buffered belongs to the old streams and must be written before they are
        // redirected, or it would turn up in the file.
        std::fflush(nullptr);
        std::cout.flush();
        std::cerr.flush();
        const UniqueFd capture(::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
        for (int fd = 1; fd <= 2; ++fd) {
            // The copy is asked for from descriptor 3 upwards, clear of the standard ones, and
            // with close-on-exec, so that no started program gets it. The dup2 below leaves 1 and
            // 2 without that flag: a child that simply inherited them would write into the file.
            saved_[fd - 1] = UniqueFd(::fcntl(fd, F_DUPFD_CLOEXEC, 3));
            ::dup2(capture.Get(), fd);
        }
    }
    ~OwnStreamsCaptured()
    {
        // Flushed while 1 and 2 still lead to the file, so what was written during the capture
        // lands there and not on the restored streams.
        std::fflush(nullptr);
        for (int fd = 1; fd <= 2; ++fd) ::dup2(saved_[fd - 1].Get(), fd);
    }
    OwnStreamsCaptured(const OwnStreamsCaptured&) = delete;
    OwnStreamsCaptured& operator=(const OwnStreamsCaptured&) = delete;

private:
    UniqueFd saved_[2];
};

TEST_F(ProcessTest, ChildWritesNothingOnOurStreams)
{
    // Both results are kept outside the block and checked after it: a failure reported inside
    // would print into the captured file and be lost. The initial WaitFailed cannot pass for a
    // finished wait.
    bool started = false;
    DWORD waited = WaitFailed;
    {
        const OwnStreamsCaptured captured(drive_.Host("ours"));
        PROCESS_INFORMATION info;
        started = Start(Line("/bin/sh", {"-c", "echo out; echo err >&2; printf done > done"}), "T:\\work", info);
        if (started) waited = WaitForSingleObject(info.hProcess, 10000);
    }
    ASSERT_TRUE(started);
    ASSERT_EQ(waited, WaitObject0);
    // Written after both echo commands, so the script did get past them; an empty capture alone
    // would prove nothing about a child that never ran that far.
    EXPECT_EQ(WorkFile("done"), "done");
    EXPECT_EQ(ReadFile(drive_.Host("ours")), "");
}

TEST_F(ProcessTest, ChildHoldsOnlyTheNullDeviceAsItsDescriptors)
{
    // Descriptors of ours without close-on-exec, which a plain fork and exec would pass on.
    const UniqueFd file(::open(drive_.Host("plain.txt").c_str(), O_RDONLY));
    int pipeFds[2];
    // Plain pipe sets no close-on-exec, and neither does the open above, so these three
    // descriptors would reach the child unless the start closes them.
    ASSERT_EQ(::pipe(pipeFds), 0);
    const UniqueFd pipeRead(pipeFds[0]);
    const UniqueFd pipeWrite(pipeFds[1]);
    ASSERT_TRUE(file.Valid());

    // The subshell lists the descriptors of the shell that we started, and opens nothing in it.
    Run(Line("/bin/sh", {"-c", "out=\"$PWD/fds\"; (cd /proc/$$/fd && for fd in *; do "
                               "printf '%s %s\\n' \"$fd\" \"$(readlink \"$fd\")\" >> \"$out\"; done); true"}));
    // An exact match: a descriptor passed on would add a line with its number and target, and one
    // closed instead of led to the null device would be absent.
    EXPECT_EQ(WorkFile("fds"), "0 /dev/null\n1 /dev/null\n2 /dev/null\n");
}

TEST_F(ProcessTest, ChildRunsInASessionOfItsOwn)
{
    PROCESS_INFORMATION info;
    ASSERT_TRUE(Start(Line("/bin/sleep", {"30"}), "T:\\work", info));
    const pid_t pid = PidOf(info);
    // A session's leader has its own id as session and as process group. It is asked right after
    // the start, so the session must already exist when CreateProcessA returns.
    EXPECT_EQ(::getsid(pid), pid);
    EXPECT_EQ(::getpgid(pid), pid);
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    EXPECT_EQ(WaitForSingleObject(info.hProcess, 10000), WaitObject0);
    EXPECT_TRUE(Reaped(pid));
}

// Ignores SIGPIPE and blocks SIGUSR1 and SIGTERM for as long as it lives.
class SignalStateChanged {
public:
    // Ignored signals and the blocked mask both survive fork and exec, so a child gets this state
    // unless the start resets it. The old action and mask are kept for the destructor.
    SignalStateChanged()
    {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGPIPE, &ignore, &previousPipe_);
        sigset_t blocked;
        ::sigemptyset(&blocked);
        ::sigaddset(&blocked, SIGUSR1);
        ::sigaddset(&blocked, SIGTERM);
        ::pthread_sigmask(SIG_BLOCK, &blocked, &previousMask_);
    }
    ~SignalStateChanged()
    {
        ::pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
        ::sigaction(SIGPIPE, &previousPipe_, nullptr);
    }
    SignalStateChanged(const SignalStateChanged&) = delete;
    SignalStateChanged& operator=(const SignalStateChanged&) = delete;

private:
    struct sigaction previousPipe_ {};
    sigset_t previousMask_{};
};

// The value of `field` ("SigBlk") in the text of /proc/<pid>/status.
std::string StatusField(const std::string& status, const std::string& field)
{
    // The line break in front makes the name match at the start of a line only, not inside another
    // field's text.
    const std::size_t at = status.find("\n" + field + ":\t");
    if (at == std::string::npos) return "missing";
    // The 3 skips the line break, the colon and the tab. With "\nSigBlk:\t00" found at 0, the name
    // has 6 characters and the value begins at 9.
    const std::size_t begin = at + field.size() + 3;
    return status.substr(begin, status.find('\n', begin) - begin);
}

TEST_F(ProcessTest, ChildStartsWithDefaultSignalsAndNoneBlocked)
{
    {
        const SignalStateChanged changed;
        // The child copies its own status, so the file shows the signal state the program was
        // started with; the changed state must last until it has started, hence the block.
        Run(Line("/bin/cp", {"/proc/self/status", "status"}));
    }
    const std::string status = WorkFile("status");
    // A hexadecimal mask with one bit for each signal, signal n at bit n - 1. On common Linux
    // platforms SIGUSR1 (10) and SIGTERM (15) would show as 4200 here, and an ignored SIGPIPE (13)
    // as 1000 below.
    EXPECT_EQ(StatusField(status, "SigBlk"), "0000000000000000");
    EXPECT_EQ(StatusField(status, "SigIgn"), "0000000000000000");
}

TEST_F(ProcessTest, ThreadHandleIsWaitableOnItsOwn)
{
    PROCESS_INFORMATION info;
    ASSERT_TRUE(Start(Line("/bin/sleep", {"0.2"}), "T:\\work", info));
    EXPECT_EQ(info.dwThreadId, info.dwProcessId);
    // Closing one handle must not give up the process: the other still waits for the same child
    // and reaps it.
    EXPECT_TRUE(CloseHandle(info.hProcess));
    EXPECT_EQ(WaitForSingleObject(info.hThread, 10000), WaitObject0);
    EXPECT_TRUE(Reaped(PidOf(info)));
    EXPECT_TRUE(CloseHandle(info.hThread));
}

TEST_F(ProcessTest, EndedProcessStaysSignalledOnBothHandles)
{
    PROCESS_INFORMATION info;
    ASSERT_TRUE(Start("/bin/true", "T:\\work", info));
    ASSERT_EQ(WaitForSingleObject(info.hProcess, 10000), WaitObject0);
    // The first wait has reaped the child and the kernel knows it no longer, so these answers must
    // come from a state that both handles share.
    EXPECT_EQ(WaitForSingleObject(info.hProcess, 0), WaitObject0);
    EXPECT_EQ(WaitForSingleObject(info.hThread, 0), WaitObject0);
    EXPECT_TRUE(Reaped(PidOf(info)));
}

// How a child ends, and the exit code both of its handles then give.
struct ExitCase {
    const char* label;
    std::string script;
    DWORD exitCode;
};

class ProcessExitCode : public ProcessTest, public testing::WithParamInterface<ExitCase> {};

TEST_P(ProcessExitCode, IsStillActiveWhileItRunsThenWhatTheChildLeft)
{
    PROCESS_INFORMATION info;
    // Holds the child until the file "go" appears in its working folder, so StillActive is read
    // while it surely runs, without relying on timing.
    const std::string waitForGo = "while [ ! -e go ]; do sleep 0.05; done; ";
    ASSERT_TRUE(Start(Line("/bin/sh", {"-c", waitForGo + GetParam().script}), "T:\\work", info));
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(info.hProcess, code));
    EXPECT_EQ(code, StillActive);
    WriteFile(drive_.Host("work/go"));
    ASSERT_EQ(WaitForSingleObject(info.hProcess, 10000), WaitObject0);
    ASSERT_TRUE(GetExitCodeProcess(info.hProcess, code));
    EXPECT_EQ(code, GetParam().exitCode);
    EXPECT_TRUE(CloseHandle(info.hProcess));
    // The process handle is closed by now, so the exit code must be kept for as long as the other
    // handle is open.
    ASSERT_TRUE(GetExitCodeProcess(info.hThread, code)) << "the thread handle keeps what the process left";
    EXPECT_EQ(code, GetParam().exitCode);
    EXPECT_FALSE(GetExitCodeProcess(info.hProcess, code)) << "a closed handle";
}

// A child ended by a signal reads as 128 plus its number, as shells report it: 137 for SIGKILL and
// 143 for SIGTERM. 255 is the highest code a Linux process can leave by itself.
INSTANTIATE_TEST_SUITE_P(
    Endings, ProcessExitCode,
    testing::Values(ExitCase{"success", "exit 0", 0}, ExitCase{"failure", "exit 2", 2},
                    ExitCase{"highCode", "exit 255", 255}, ExitCase{"killedBySignal", "kill -KILL $$", 128 + SIGKILL},
                    ExitCase{"terminated", "kill -TERM $$", 128 + SIGTERM}),
    testing_support::NamedByLabel());

TEST_F(ProcessTest, ExitCodeOfAChildThatEndedUnwatchedIsReadWithoutAWait)
{
    PROCESS_INFORMATION info;
    ASSERT_TRUE(Start(Line("/bin/sh", {"-c", "exit 7"}), "T:\\work", info));
    ASSERT_TRUE(AwaitEndWithoutReaping(PidOf(info)));
    DWORD code = 0;
    // No wait came before, so this call itself has to notice the end, reap the child and keep its
    // code; the later wait then finds the process signalled.
    ASSERT_TRUE(GetExitCodeProcess(info.hThread, code));
    EXPECT_EQ(code, 7u);
    EXPECT_TRUE(Reaped(PidOf(info)));
    EXPECT_EQ(WaitForSingleObject(info.hProcess, 0), WaitObject0);
}

// Ignores SIGCHLD while it lives, as a parent may have left it: the kernel then reaps our children
// itself as they end, and their exit codes are gone.
class ChildSignalIgnored {
public:
    ChildSignalIgnored()
    {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        ::sigemptyset(&ignore.sa_mask);
        EXPECT_EQ(::sigaction(SIGCHLD, &ignore, &previous_), 0);
    }
    ~ChildSignalIgnored() { ::sigaction(SIGCHLD, &previous_, nullptr); }
    ChildSignalIgnored(const ChildSignalIgnored&) = delete;
    ChildSignalIgnored& operator=(const ChildSignalIgnored&) = delete;

private:
    struct sigaction previous_ {};
};

// A child reaped behind our back (the wait then fails with ECHILD) left no exit code: its end must
// never read as success, even where it did succeed.
TEST_F(ProcessTest, AChildReapedBehindOurBackNeverReadsAsExitCodeZero)
{
    PROCESS_INFORMATION info;
    ASSERT_TRUE(Start(Line("/bin/sh", {"-c", "while [ ! -e go ]; do sleep 0.05; done; exit 0"}), "T:\\work", info));
    // Set after the start and before "go" is written: the start runs under the usual SIGCHLD
    // action, and the child cannot end before the signal is ignored.
    const ChildSignalIgnored ignored;
    WriteFile(drive_.Host("work/go"));
    ASSERT_EQ(WaitForSingleObject(info.hProcess, 10000), WaitObject0);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(info.hProcess, code));
    EXPECT_NE(code, 0u);
    // StillActive would be wrong as well: a caller that polls until the code changes would never
    // stop.
    EXPECT_NE(code, StillActive);
    EXPECT_TRUE(Reaped(PidOf(info)));
}

// TerminateProcess ends a running child at once, which then reads as the exit code given; a child
// that ended by itself keeps its own, and the call fails as Windows fails it.
TEST_F(ProcessTest, TerminateProcessEndsARunningChildWithTheCodeGivenAndLeavesAnEndedOneAsItEnded)
{
    PROCESS_INFORMATION running;
    ASSERT_TRUE(Start(Line("/bin/sleep", {"60"}), "T:\\work", running));
    // The refused call must leave the child running, since the call on the process handle below
    // still has to end it.
    EXPECT_FALSE(TerminateProcess(running.hThread, 7)) << "a thread handle ends no process";
    EXPECT_EQ(GetLastError(), ErrorInvalidHandle);
    const Clock::time_point start = Clock::now();
    ASSERT_TRUE(TerminateProcess(running.hProcess, 7));
    ASSERT_EQ(WaitForSingleObject(running.hProcess, 10000), WaitObject0);
    EXPECT_LT(MillisecondsSince(start), 5000);
    EXPECT_TRUE(Reaped(PidOf(running)));

    PROCESS_INFORMATION ended;
    ASSERT_TRUE(Start(Line("/bin/sh", {"-c", "exit 3"}), "T:\\work", ended));
    // The child is now a zombie that no call of the service has looked at. The kernel accepts a
    // signal to a zombie, so TerminateProcess must check for the end itself and not rely on kill
    // failing.
    ASSERT_TRUE(AwaitEndWithoutReaping(PidOf(ended)));

    // One child is already reaped and the other still a zombie when the call comes. Both must
    // refuse the 9 and keep their codes, 7 and 3.
    for (const auto& [info, code] : {std::pair<PROCESS_INFORMATION*, DWORD>{&running, 7}, {&ended, 3}}) {
        EXPECT_FALSE(TerminateProcess(info->hProcess, 9)) << "it has ended";
        EXPECT_EQ(GetLastError(), ErrorAccessDenied);
        DWORD exitCode = 0;
        ASSERT_TRUE(GetExitCodeProcess(info->hProcess, exitCode));
        EXPECT_EQ(exitCode, code);
        EXPECT_TRUE(Reaped(PidOf(*info)));
    }
    EXPECT_TRUE(CloseHandle(ended.hProcess));
    EXPECT_FALSE(TerminateProcess(ended.hProcess, 9)) << "a closed handle";
}

TEST_F(ProcessTest, ClosedOrEmptyHandleCannotBeWaitedForOrClosed)
{
    PROCESS_INFORMATION info;
    ASSERT_TRUE(Start("/bin/true", "T:\\work", info));
    EXPECT_TRUE(CloseHandle(info.hProcess));
    EXPECT_FALSE(info.hProcess.Valid());
    // CloseHandle empties the caller's handle, so a later wait fails instead of timing out, and a
    // second close fails too.
    EXPECT_EQ(WaitForSingleObject(info.hProcess, SetupTimeout), WaitFailed);
    EXPECT_FALSE(CloseHandle(info.hProcess));
    EXPECT_EQ(WaitForSingleObject(info.hThread, 10000), WaitObject0);

    Handle empty;
    EXPECT_EQ(WaitForSingleObject(empty, SetupTimeout), WaitFailed);
    EXPECT_FALSE(CloseHandle(empty));
}

// A call of ours that comes after a child's handles were closed. `other` ran /bin/true and is
// still open; a child that the call starts goes into `started`.
struct LaterCall {
    const char* label;
    std::function<void(PROCESS_INFORMATION& other, PROCESS_INFORMATION& started)> call;
};

// Runs the same orphan scene once for each call that has to clean up.
class ProcessOrphan : public ProcessTest, public testing::WithParamInterface<LaterCall> {};

TEST_P(ProcessOrphan, ChildWhoseHandlesWereClosedIsReapedByALaterCall)
{
    PROCESS_INFORMATION other;
    // Started before the orphan exists, because starting a process is itself one of the calls that
    // reap and would otherwise clean up ahead of the call under test.
    ASSERT_TRUE(Start("/bin/true", "T:\\work", other));
    pid_t orphan = 0;
    {
        PROCESS_INFORMATION info;
        ASSERT_TRUE(Start(Line("/bin/sleep", {"30"}), "T:\\work", info));
        orphan = PidOf(info);
        EXPECT_TRUE(CloseHandle(info.hProcess));
    }  // the thread handle goes with its Handle
    ASSERT_EQ(::kill(orphan, SIGKILL), 0);
    // Waits for the end without reaping, so the zombie is certainly there when the call under test
    // runs.
    ASSERT_TRUE(AwaitEndWithoutReaping(orphan));  // a zombie now, with no handle left

    PROCESS_INFORMATION started;
    GetParam().call(other, started);
    EXPECT_TRUE(Reaped(orphan));

    for (const PROCESS_INFORMATION* child : {&other, &started}) {
        // `started` stays empty unless the call started a child. The thread handle is used because
        // the closeHandle case has closed the process handle of `other`.
        if (!child->hThread.Valid()) continue;
        EXPECT_EQ(WaitForSingleObject(child->hThread, 10000), WaitObject0);
        EXPECT_TRUE(Reaped(PidOf(*child)));
    }
}

// Each call deals with another child or handle, never the orphan, so the reaping has to happen as
// a side task of the call.
INSTANTIATE_TEST_SUITE_P(
    ProcessCalls, ProcessOrphan,
    testing::Values(LaterCall{"createProcess",
                              [](PROCESS_INFORMATION&, PROCESS_INFORMATION& started) {
                                  EXPECT_TRUE(Start("/bin/true", "T:\\work", started));
                              }},
                    LaterCall{"waitForSingleObject",
                              [](PROCESS_INFORMATION& other, PROCESS_INFORMATION&) {
                                  EXPECT_EQ(WaitForSingleObject(other.hProcess, 10000), WaitObject0);
                              }},
                    LaterCall{"closeHandle",
                              [](PROCESS_INFORMATION& other, PROCESS_INFORMATION&) {
                                  EXPECT_TRUE(CloseHandle(other.hProcess));
                              }}),
    testing_support::NamedByLabel());

}  // namespace
