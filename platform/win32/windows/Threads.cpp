// Thread identifier and sleep on Windows hosts: the system's own.
#include "win32/Threads.h"

#include <windows.h>

namespace win32 {

DWORD GetCurrentThreadId() { return static_cast<DWORD>(::GetCurrentThreadId()); }

void Sleep(DWORD milliseconds) { ::Sleep(milliseconds); }

}  // namespace win32
