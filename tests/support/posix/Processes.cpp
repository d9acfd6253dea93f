// ChildProcessesNamed on Linux hosts: each process in /proc whose parent is this one, by its comm.
#include "Processes.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace testing_support {
namespace {

// The parent's pid from /proc/<pid>/stat: the field after the state, which follows the last ')'
// (the comm between the parentheses may itself hold blanks and parentheses).
pid_t ParentOf(const std::filesystem::path& process)
{
    std::ifstream stat(process / "stat");
    std::string line;
    if (!std::getline(stat, line)) return -1;
    const auto close = line.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(line.substr(close + 1));
    char state = 0;
    pid_t parent = -1;
    fields >> state >> parent;
    return parent;
}

}  // namespace

int ChildProcessesNamed(const std::string& name)
{
    int count = 0;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
        if (ParentOf(entry.path()) != ::getpid()) continue;
        std::ifstream comm(entry.path() / "comm");
        std::string line;
        if (std::getline(comm, line) && line == name.substr(0, 15)) ++count;
    }
    return count;
}

}  // namespace testing_support
