// BesideProgram on Linux hosts: the running program's own path, from /proc/self/exe, with another name.
#include "BesideProgram.h"

namespace testing_support {

std::filesystem::path BesideProgram(const std::filesystem::path& name)
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / name;
}

}  // namespace testing_support
