// The status of a host entry, for the Linux tests that look at inodes, devices and mode bits.
#pragma once

#include <sys/stat.h>

#include <filesystem>

namespace testing_support {

// The entry's own status (a link is not followed); a failed test when it is missing.
struct stat StatusOf(const std::filesystem::path& path);

}  // namespace testing_support
