// CanMoveNow's one try on Windows hosts: the entry itself opened for deletion, as a rename opens it, and closed.
#include "win32/common/HostFileServices.h"

#include "win32/windows/WinEntry.h"
#include "win32/windows/WinErrors.h"
#include "win32/windows/WinText.h"

namespace win32 {

using namespace windows;

bool host::CheckMoveOnce(const WideString& path)
{
    if (path.empty()) return FailWith(ERROR_PATH_NOT_FOUND);
    // Every kind of sharing, so that only a holder that shares no deletion refuses, as it refuses
    // MoveFileExW; a link is opened itself, as a rename moves the link.
    return OpenEntry(ApiText(path), DELETE).Valid();
}

}  // namespace win32
