// CopyFileW on every host: the host's one try, with a holder waited out and the tests' seam before it.
#include "win32/FileOperations.h"

#include "win32/common/HostFileServices.h"
#include "win32/common/WhileHeld.h"

namespace win32 {

bool CopyFileW(const WideString& from, const WideString& to, bool failIfExists)
{
    return common::WhileHeld(FileService::Copy, from, [&] { return host::CopyFileOnce(from, to, failIfExists); }, to);
}

}  // namespace win32
