// Failures of the Windows services: the last error set, false given, for a failure's `return`.
#pragma once

#include <windows.h>

namespace win32::windows {

inline bool FailWith(::DWORD code)
{
    ::SetLastError(code);
    return false;
}

}  // namespace win32::windows
