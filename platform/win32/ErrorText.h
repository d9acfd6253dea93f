// The words of a Win32 error code, for the messages and log lines that say why something failed.
#pragma once

#include "win32/Win32Types.h"

#include <string>

namespace win32 {

// Windows' own English message of `code`, without its final ".", and the code's number, as
// "The media is write protected (error 19)" (8-bit text). Every code this layer sets has the
// same words on every host. Another code has the system's words on Windows, and reads
// "system error N" where the system has none (always on Linux, whose messages are errno's).
std::string SystemErrorText(DWORD code);

}  // namespace win32
