// RemoveDirectoryW on every host: the host's one try, with a holder waited out and the tests' seam before it.
#include "win32/Folders.h"

#include "win32/common/HostFileServices.h"
#include "win32/common/WhileHeld.h"

namespace win32 {

bool RemoveDirectoryW(const WideString& path)
{
    return common::WhileHeld(FileService::RemoveFolder, path, [&] { return host::RemoveFolderOnce(path); });
}

}  // namespace win32
