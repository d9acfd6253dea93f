// Whether a file of an old installation is still on the disk, byte for byte, wherever the backups put it.
#pragma once

#include <filesystem>
#include <string>

namespace testing_support {

// True when the file `path` (relative, "/"-separated) with `content` is in `target` at
// its own path, or in `backup` at its own path or where later backups moved it aside:
// a numbered name ("cover_001.jpg", or "cover_001_001.jpg" where a
// numbered name stepped aside in turn) at any level of its path. Links are not followed.
bool KeptInTargetOrBackup(const std::filesystem::path& target, const std::filesystem::path& backup,
                          const std::string& path, const std::string& content);

}  // namespace testing_support
