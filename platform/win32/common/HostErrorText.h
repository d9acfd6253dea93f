// What each host says of a Win32 error code that the shared table of words does not hold.
#pragma once

#include "win32/Win32Types.h"

#include <optional>
#include <string>

namespace win32::host {

// The system's own message of `code` (8-bit text, as the system words it), or none when the
// host has no message for that code.
std::optional<std::string> SystemMessageOf(DWORD code);

}  // namespace win32::host
