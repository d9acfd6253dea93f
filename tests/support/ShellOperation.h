// The shell's copy or move as the tests call it, and whether a name is there without following a link.
#pragma once

#include "win32/ShellFileOperation.h"

#include <filesystem>
#include <initializer_list>
#include <string>

namespace testing_support {

// SHFileOperationW of `function` (FoCopy, FoMove) on the sources `from` into the folder `to`,
// silent and without questions, as the setup calls it; its result, 0 for success.
int Shell(unsigned function, std::initializer_list<std::u16string> from, const std::u16string& to);

// Whether an entry has the name `path`: a dangling link counts.
bool Exists(const std::filesystem::path& path);

}  // namespace testing_support
