// CanOpenExclusively on every host: the host's one try, with a holder waited out and the tests' seam before it.
#include "win32/ExclusiveOpen.h"

#include "win32/common/HostFileServices.h"
#include "win32/common/WhileHeld.h"

namespace win32 {

bool CanOpenExclusively(const WideString& path)
{
    return common::WhileHeld(FileService::OpenExclusive, path, [&] { return host::OpenExclusivelyOnce(path); });
}

}  // namespace win32
