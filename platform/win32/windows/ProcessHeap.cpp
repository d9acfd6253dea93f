// CompactProcessHeap on Windows hosts: HeapCompact on the heap the C runtime allocates from.
#include "win32/ProcessHeap.h"

#include <windows.h>

namespace win32 {

void CompactProcessHeap() { ::HeapCompact(::GetProcessHeap(), 0); }

}  // namespace win32
