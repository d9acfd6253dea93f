// Host file names that the 8-bit code page cannot hold, for tests that such files stay reachable.
#pragma once

#include <filesystem>
#include <string>

namespace testing_support {

// "caf", then what the code page has no character for, then ".tar": a byte that is not UTF-8
// on Linux, a lone surrogate on Windows.
std::filesystem::path NameOutsideTheCodePage();

// Writes `content` into a new file `name` of the existing folder `folder`, also where Windows reads
// the name as a device (CONOUT$, COM1, NUL.txt): as another system would have left it there.
void WriteFileNamedAsADevice(const std::filesystem::path& folder, const std::string& name, const std::string& content);

}  // namespace testing_support
