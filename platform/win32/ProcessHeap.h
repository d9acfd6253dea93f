// The process's heap and the system: what the program freed goes back.
#pragma once

namespace win32 {

// Gives the free memory of the process's heap back to the system, as HeapCompact does on Windows:
// after a step that built and freed large tables, the rest of the run keeps resident only what
// it uses.
void CompactProcessHeap();

}  // namespace win32
