// CompactProcessHeap on Linux hosts: glibc's malloc_trim, which also hands back the free pages
// inside the heap. Left alone, malloc raises its threshold for mapping large blocks each time one
// is freed, so the next ones come from the heap and stay resident once freed.
#include "win32/ProcessHeap.h"

#include <malloc.h>

namespace win32 {

void CompactProcessHeap() { ::malloc_trim(0); }

}  // namespace win32
