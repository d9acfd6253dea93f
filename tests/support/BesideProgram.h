// Files that the build puts beside the test programs: on Windows hold_file.exe and tar.exe; the setup program
// and gated_tar on both hosts.
#pragma once

#include <filesystem>

namespace testing_support {

// The path of `name` in the folder of the running program.
std::filesystem::path BesideProgram(const std::filesystem::path& name);

}  // namespace testing_support
