// Host file names that the 8-bit code page cannot hold, for tests that such files stay reachable.
#pragma once

#include <filesystem>

namespace testing_support {

// "caf", then what the code page has no character for, then ".tar": a byte that is not UTF-8
// on Linux, a lone surrogate on Windows.
std::filesystem::path NameOutsideTheCodePage();

}  // namespace testing_support
