// The last-error code on Windows hosts: the system's own, whose codes ours are.
#include "win32/LastError.h"

#include <windows.h>

namespace win32 {

DWORD GetLastError() { return static_cast<DWORD>(::GetLastError()); }

void SetLastError(DWORD code) { ::SetLastError(code); }

}  // namespace win32
