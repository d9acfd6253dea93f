// Snapshots of host trees, to show that an operation changed, added or left behind nothing.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>

namespace testing_support {

// Each entry under a root, by relative path: its mode, then its content or link target.
using TreeSnapshot = std::map<std::string, std::string>;

// The entries under `root` (none when `root` is no folder). FIFOs are never opened.
TreeSnapshot Snapshot(const std::filesystem::path& root);

// The entry's own status (a link is not followed); a failed test when it is missing.
struct stat StatusOf(const std::filesystem::path& path);

}  // namespace testing_support
