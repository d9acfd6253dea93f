// DeleteFileW on every host: the host's one try, with a holder waited out and the tests' seam before it.
#include "win32/FileOperations.h"

#include "win32/common/HostFileServices.h"
#include "win32/common/WhileHeld.h"

namespace win32 {

bool DeleteFileW(const WideString& path)
{
    return common::WhileHeld(FileService::Delete, path, [&] { return host::DeleteFileOnce(path); });
}

}  // namespace win32
