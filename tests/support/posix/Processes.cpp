// ProcessesNamed on Linux hosts: the comm of each process in /proc.
#include "Processes.h"

#include <filesystem>
#include <fstream>

namespace testing_support {

int ProcessesNamed(const std::string& name)
{
    int count = 0;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
        std::ifstream comm(entry.path() / "comm");
        std::string line;
        if (std::getline(comm, line) && line == name.substr(0, 15)) ++count;
    }
    return count;
}

}  // namespace testing_support
