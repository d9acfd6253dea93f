// Whether a file can be opened for reading and writing with no sharing at all.
#pragma once

#include "base/WideString.h"

namespace win32 {

// Opens the existing file `path` for reading and writing, sharing nothing, and
// closes it at once, as CreateFileW(GENERIC_READ | GENERIC_WRITE, share 0,
// OPEN_EXISTING | FILE_FLAG_OPEN_REPARSE_POINT) and CloseHandle would. False for a
// missing name, a folder, a read-only file and a file that another process holds
// open. A link is never followed: it counts as a file that nobody holds, whatever
// it leads to. The file is never changed.
bool CanOpenExclusively(const WideString& path);

}  // namespace win32
