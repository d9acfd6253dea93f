// CanMoveNow on every host: the host's one try, with a holder waited out and the tests' seam before it.
#include "win32/MoveCheck.h"

#include "win32/common/HostFileServices.h"
#include "win32/common/WhileHeld.h"

namespace win32 {

bool CanMoveNow(const WideString& path)
{
    return common::WhileHeld(FileService::MoveCheck, path, [&] { return host::CheckMoveOnce(path); });
}

}  // namespace win32
