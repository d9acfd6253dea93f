// A folder that a Linux test's code sees as a file system of a type it chooses, mounted for one child process.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace testing_support {

// Runs `run` in a child process that sees the folder `folder` as an empty file system of `type`,
// mounted with `flags` and `options` (a mount of its own, in a mount namespace of its own, gone with
// the child), and gives the text it returned. None where the host lets a test mount nothing.
std::optional<std::string> InOwnFileSystem(const std::filesystem::path& folder, const char* type, unsigned long flags,
                                           const char* options, const std::function<std::string()>& run);

}  // namespace testing_support
