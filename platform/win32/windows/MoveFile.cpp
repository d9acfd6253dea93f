// MoveFileW's and MoveFileExW's one try on Windows hosts: the system's moves, with Windows' own refusal of a
// read-only target.
#include "win32/common/HostFileServices.h"

#include "win32/windows/WinEntry.h"
#include "win32/windows/WinErrors.h"
#include "win32/windows/WinText.h"

namespace win32 {

using namespace windows;

bool host::MoveFileOnce(const WideString& from, const WideString& to)
{
    if (from.empty() || to.empty()) return FailWith(ERROR_PATH_NOT_FOUND);
    return ::MoveFileW(ApiPath(ApiText(from)).c_str(), ApiPath(ApiText(to)).c_str()) != FALSE;
}

bool host::ReplaceFileOnce(const WideString& from, const WideString& to)
{
    if (from.empty() || to.empty()) return FailWith(ERROR_PATH_NOT_FOUND);
    const std::wstring target = ApiPath(ApiText(to));
    // Some implementations (Wine's) let a replacing move take a read-only file's place; Windows
    // refuses, and so do we.
    const ::DWORD existing = ::GetFileAttributesW(target.c_str());
    if (existing != INVALID_FILE_ATTRIBUTES &&
        (existing & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
        return FailWith(ERROR_ACCESS_DENIED);
    }
    return ::MoveFileExW(ApiPath(ApiText(from)).c_str(), target.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED) != FALSE;
}

}  // namespace win32
