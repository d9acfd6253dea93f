// A folder that a test's code sees as a read-only file system, where the host lets a test make one.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace testing_support {

// Why a test that needs a read-only file system skips.
inline constexpr const char* NoReadOnlyFileSystemHere =
    "this host lets a test make no read-only file system (Linux needs the right to mount; Windows and Wine give "
    "a test no read-only volume)";

// Runs `run` in a child process that sees the folder `folder` as an empty read-only file system (a
// mount of its own, in a mount namespace of its own, gone with the child), and gives the text it
// returned. None where the host lets a test make no such file system.
std::optional<std::string> InReadOnlyFileSystem(const std::filesystem::path& folder,
                                                const std::function<std::string()>& run);

}  // namespace testing_support
