// Attribute word read and write on Windows hosts: the system's own bits; a link keeps none.
#include "win32/FileAttributes.h"

#include "win32/windows/WinEntry.h"
#include "win32/windows/WinErrors.h"
#include "win32/windows/WinText.h"

namespace win32 {

using namespace windows;

DWORD GetFileAttributesW(const WideString& path)
{
    if (path.empty()) {
        FailWith(ERROR_PATH_NOT_FOUND);
        return InvalidFileAttributes;
    }
    const ::DWORD attributes = ::GetFileAttributesW(ApiPath(ApiText(path)).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return InvalidFileAttributes;
    return AttributeWord(attributes);
}

bool SetFileAttributesW(const WideString& path, DWORD attributes)
{
    if (path.empty()) return FailWith(ERROR_PATH_NOT_FOUND);
    const std::wstring api = ApiPath(ApiText(path));
    const ::DWORD current = ::GetFileAttributesW(api.c_str());
    if (current == INVALID_FILE_ATTRIBUTES) return false;
    const ::DWORD settable = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
    const ::DWORD wanted = attributes & settable;
    // A link keeps no bits of its own on Linux; asking one to take a bit fails on both hosts.
    if ((current & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return wanted == 0 || FailWith(ERROR_ACCESS_DENIED);
    return ::SetFileAttributesW(api.c_str(), wanted == 0 ? FILE_ATTRIBUTE_NORMAL : wanted) != FALSE;
}

}  // namespace win32
