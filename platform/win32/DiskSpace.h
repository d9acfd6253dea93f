// The space on the volume that holds a folder, as GetDiskFreeSpaceExW tells it.
#pragma once

#include "base/WideString.h"

#include <cstdint>

namespace win32 {

// The bytes of the volume that holds `folder` (a folder that exists): those free to the caller
// (less where a quota or the blocks the system keeps for itself stand in the way), the whole
// volume's, and those free on it. False, with the last error set, when the volume cannot tell.
bool GetDiskFreeSpaceExW(const WideString& folder, std::uint64_t& freeBytesAvailableToCaller,
                         std::uint64_t& totalNumberOfBytes, std::uint64_t& totalNumberOfFreeBytes);

}  // namespace win32
