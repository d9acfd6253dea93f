// Failures of the Linux services told in Win32 terms: each errno value's last-error code.
#pragma once

#include "base/WideString.h"
#include "win32/Win32Types.h"

#include <string>

namespace win32::posix {

// The Win32 code for an errno value: ENOENT file not found, ENOTDIR path not found,
// EACCES/EPERM access denied, EEXIST already exists, ENOSPC disk full, ENAMETOOLONG
// name too long, EXDEV not the same device, ENOTEMPTY folder not empty, and so on.
DWORD Win32ErrorOf(int error);

// Sets the last-error code and gives false, for a failure's `return`.
bool FailWith(DWORD code);

// FailWith the code of the current errno.
bool FailWithErrno();

// FailWith the code of the current errno about the entry `hostPath`: a missing entry is
// "file not found" where its folder exists and "path not found" where it does not, as
// Windows tells the two apart.
bool FailWithErrno(const std::string& hostPath);

// FailWith the reason why `windowsPath` names no host path: empty (path not found), a
// server share (network path not found), a character no name may hold (invalid name).
bool FailForPath(const WideString& windowsPath);

}  // namespace win32::posix
