// Snapshots of host trees, to show that an operation changed, added or left behind nothing.
#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace testing_support {

// Each entry under a root, by relative path: its type and permissions, then its content or
// link target.
using TreeSnapshot = std::map<std::string, std::string>;

// The entries under `root` (none when `root` is no folder). Links are not followed, and
// nothing but a regular file is ever opened.
TreeSnapshot Snapshot(const std::filesystem::path& root);

}  // namespace testing_support
