// The start check on Linux hosts: what execve would refuse, found without starting anything.
#include "win32/Process.h"

#include "win32/CodePage.h"
#include "win32/CommandLine.h"
#include "win32/DriveMapping.h"
#include "win32/LastError.h"
#include "win32/common/HostStartCheck.h"
#include "win32/posix/HostErrors.h"
#include "win32/posix/UniqueFd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>

namespace win32 {

namespace {

// What execve reads of a program to know its format (the kernel's BINPRM_BUF_SIZE).
constexpr std::size_t HeadSize = 256;
// How many "#!" scripts in a row execve follows to the program that runs: exec_binprm gives up with
// ELOOP past depth 5, the program named being depth 0. Its comment speaks of four levels, and older
// kernels refused a script deeper than BINPRM_MAX_RECURSION (4), counting from 0: both let five through.
constexpr int MostInterpreters = 5;

using Head = std::array<char, HeadSize>;

// The first bytes of the file `path`; how many were read, or none when it cannot be read.
std::optional<std::size_t> ReadHead(const std::string& path, Head& head)
{
    const posix::UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.Valid()) return std::nullopt;
    std::size_t got = 0;
    while (got < head.size()) {
        const ssize_t n = ::read(file.Get(), head.data() + got, head.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return got;
}

// Whether an ELF header is of a program this machine runs: the class, byte order and machine of
// the running program's own.
bool IsOurKindOfElf(const Head& head, std::size_t size)
{
    constexpr std::size_t ClassAndOrder = 4;  // EI_CLASS, EI_DATA
    constexpr std::size_t Machine = 18;       // e_machine, two bytes
    static const std::optional<Head> own = [] {
        Head ours{};
        return ReadHead("/proc/self/exe", ours) ? std::optional(ours) : std::nullopt;
    }();
    if (size < Machine + 2 || !own) return false;
    return std::memcmp(head.data(), "\x7F" "ELF", 4) == 0 &&
           std::memcmp(head.data() + ClassAndOrder, own->data() + ClassAndOrder, 2) == 0 &&
           std::memcmp(head.data() + Machine, own->data() + Machine, 2) == 0;
}

// The interpreter that a "#!" line names, resolved against `folder` when relative, as execve in
// that folder would; none when the line names none within the bytes the kernel reads. The name
// ends at a blank, a line end or a NUL. The kernel pads a file shorter than what it reads with
// NULs, so such a file may end with the name; a name that runs to the end of a full head may be
// cut off, and the kernel refuses it.
std::optional<std::string> InterpreterOf(const Head& head, std::size_t size, const std::string& folder)
{
    const std::string_view line(head.data(), size);
    const std::size_t start = line.find_first_not_of(" \t", 2);
    if (start == std::string_view::npos) return std::nullopt;
    std::size_t end = line.find_first_of(std::string_view(" \t\n\0", 4), start);
    if (end == std::string_view::npos && size < HeadSize) end = size;
    if (end == std::string_view::npos || end == start) return std::nullopt;
    const std::string name(line.substr(start, end - start));
    return name.front() == '/' || folder.empty() ? name : folder + "/" + name;
}

// Whether execve would take the program `path`, started in `folder`: false, with the last error
// set, when it would refuse it. `depth` counts the "#!" interpreters followed so far.
bool WouldExecute(const std::string& path, const std::string& folder, int depth)
{
    struct stat status {};
    // A start tells a missing program by its folder, as Windows does; a missing interpreter as a
    // missing file, as execve does.
    if (::stat(path.c_str(), &status) != 0) return depth == 0 ? posix::FailWithErrno(path) : posix::FailWithErrno();
    // The kernel's access check refuses a program on a volume mounted noexec as execve does, for
    // root too, so one look covers the mode bits and the volume.
    if (!S_ISREG(status.st_mode) || ::faccessat(AT_FDCWD, path.c_str(), X_OK, AT_EACCESS) != 0) {
        return posix::FailWith(ErrorAccessDenied);
    }
    Head head{};
    const std::optional<std::size_t> size = ReadHead(path, head);
    if (!size) return posix::FailWithErrno(path);
    if (IsOurKindOfElf(head, *size)) return true;
    if (*size >= 2 && head[0] == '#' && head[1] == '!' && depth < MostInterpreters) {
        if (const auto interpreter = InterpreterOf(head, *size, folder)) {
            return WouldExecute(*interpreter, folder, depth + 1);
        }
    }
    return posix::FailWith(ErrorBadExeFormat);
}

}  // namespace

bool host::ProgramWouldStartOnce(const std::string& commandLine, const std::string& currentDirectory)
{
    const std::vector<std::string> words = SplitCommandLine(commandLine);
    if (words.empty() || words.front().empty()) return posix::FailWith(ErrorFileNotFound);
    const std::optional<std::string> program = WindowsPathToHost(AnsiToWide(words.front()));
    if (!program) return posix::FailForPath(AnsiToWide(words.front()));
    std::string folder;
    if (!currentDirectory.empty()) {
        const std::optional<std::string> hostFolder = WindowsPathToHost(AnsiToWide(currentDirectory));
        struct stat status {};
        if (!hostFolder || ::stat(hostFolder->c_str(), &status) != 0 || !S_ISDIR(status.st_mode) ||
            ::faccessat(AT_FDCWD, hostFolder->c_str(), X_OK, AT_EACCESS) != 0) {
            return posix::FailWith(ErrorDirectory);
        }
        folder = *hostFolder;
    }
    return WouldExecute(*program, folder, 0);
}

}  // namespace win32
