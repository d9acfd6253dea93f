// StatusOf: lstat for the Linux tests.
#include "posix/HostStatus.h"

#include <gtest/gtest.h>

namespace testing_support {

struct stat StatusOf(const std::filesystem::path& path)
{
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status;
}

}  // namespace testing_support
