// GetFileIdentityW on Windows hosts: the volume serial number and file ids of a handle on what the path leads to.
#include "win32/FileIdentity.h"

#include "win32/windows/WinEntry.h"
#include "win32/windows/WinErrors.h"
#include "win32/windows/WinText.h"

namespace win32 {

using namespace windows;

std::optional<FileIdentity> GetFileIdentityW(const WideString& path)
{
    if (path.empty()) {
        FailWith(ERROR_PATH_NOT_FOUND);
        return std::nullopt;
    }
    const auto status = EntryStatus(ApiText(path), true);
    if (!status) return std::nullopt;
    return status->identity;
}

}  // namespace win32
