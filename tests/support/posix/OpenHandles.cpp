// OpenHandleCount on Linux hosts: the entries of /proc/self/fd.
#include "OpenHandles.h"

#include <filesystem>

namespace testing_support {

int OpenHandleCount()
{
    int count = 0;
    for ([[maybe_unused]] const auto& descriptor : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

}  // namespace testing_support
