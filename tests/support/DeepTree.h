// A chain of nested folders deeper than any single host path may name.
#pragma once

#include <filesystem>

namespace testing_support {

// Makes the folder `top` and, inside it, `levels` folders each named "d" inside the one before.
void MakeDeepTree(const std::filesystem::path& top, int levels);

}  // namespace testing_support
