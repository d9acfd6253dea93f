// Where OpenFileContent meets the tests' seam that makes a file's size read short (FaultSeam.h).
#pragma once

#include "base/WideString.h"

#include <cstdint>
#include <optional>

namespace win32::common {

// The size planted for the next open of the file at `path`, taken so that the open after it
// reads the file's own again; none where nothing is planted for it.
std::optional<std::uint64_t> TakeReportedSize(const WideString& path);

}  // namespace win32::common
