// The calling thread's identifier and a plain sleep.
#pragma once

#include "win32/Win32Types.h"

namespace win32 {

// The operating system's identifier of the calling thread.
DWORD GetCurrentThreadId();

// Suspends the calling thread for `milliseconds`; handles no messages meanwhile.
void Sleep(DWORD milliseconds);

}  // namespace win32
