// DeleteFileW's one try on Windows hosts: the system's own, refusing read-only files, folders and links to folders.
#include "win32/common/HostFileServices.h"

#include "win32/windows/WinEntry.h"
#include "win32/windows/WinErrors.h"
#include "win32/windows/WinText.h"

namespace win32 {

bool host::DeleteFileOnce(const WideString& path)
{
    if (path.empty()) return windows::FailWith(ERROR_PATH_NOT_FOUND);
    return ::DeleteFileW(windows::ApiPath(windows::ApiText(path)).c_str()) != FALSE;
}

}  // namespace win32
