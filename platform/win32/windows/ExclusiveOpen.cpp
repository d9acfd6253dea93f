// CanOpenExclusively's one try on Windows hosts: CreateFileW sharing nothing; a link is never opened.
#include "win32/common/HostFileServices.h"

#include "win32/windows/WinEntry.h"
#include "win32/windows/WinErrors.h"
#include "win32/windows/WinText.h"

namespace win32 {

using namespace windows;

bool host::OpenExclusivelyOnce(const WideString& path)
{
    if (path.empty()) return FailWith(ERROR_PATH_NOT_FOUND);
    const std::wstring api = ApiPath(ApiText(path));
    const ::DWORD attributes = ::GetFileAttributesW(api.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return true;
    // Windows refuses to open a read-only file for writing; Wine running as root would not.
    if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) return FailWith(ERROR_ACCESS_DENIED);
    // The reparse flag again: should a link take the file's place meanwhile, it is not followed.
    const UniqueHandle file(::CreateFileW(api.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                          FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    return file.Valid();
}

}  // namespace win32
