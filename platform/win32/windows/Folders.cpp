// Folder creation, and the one try of folder removal, on Windows hosts, with the refusal of read-only folders.
#include "win32/Folders.h"

#include "win32/common/HostFileServices.h"
#include "win32/common/PathSeparators.h"
#include "win32/windows/WinEntry.h"
#include "win32/windows/WinErrors.h"
#include "win32/windows/WinText.h"

namespace win32 {

using namespace windows;
using common::IsSeparator;

bool CreateDirectoryW(const WideString& path)
{
    if (path.empty()) return FailWith(ERROR_PATH_NOT_FOUND);
    return ::CreateDirectoryW(ApiPath(ApiText(path)).c_str(), nullptr) != FALSE;
}

bool CreateDirectoryTreeW(const WideString& path)
{
    if (path.empty()) return FailWith(ERROR_PATH_NOT_FOUND);
    const std::wstring folder = ApiText(path);
    const ::DWORD attributes = ::GetFileAttributesW(ApiPath(folder).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || FailWith(ERROR_ALREADY_EXISTS);
    }
    // Down from the first name after the root, creating what is missing; an existing folder is
    // passed through, anything else stops the walk.
    for (std::size_t end = folder.find_first_of(L"\\/", 3); ; end = folder.find_first_of(L"\\/", end + 1)) {
        const std::wstring prefix = folder.substr(0, end);
        if (!prefix.empty() && !IsSeparator(prefix.back()) && prefix.back() != L':' &&
            ::CreateDirectoryW(ApiPath(prefix).c_str(), nullptr) == FALSE && ::GetLastError() != ERROR_ALREADY_EXISTS) {
            return false;
        }
        if (end == std::wstring::npos) break;
    }
    const ::DWORD created = ::GetFileAttributesW(ApiPath(folder).c_str());
    if (created == INVALID_FILE_ATTRIBUTES) return false;
    return (created & FILE_ATTRIBUTE_DIRECTORY) != 0 || FailWith(ERROR_ALREADY_EXISTS);
}

bool host::RemoveFolderOnce(const WideString& path)
{
    if (path.empty()) return FailWith(ERROR_PATH_NOT_FOUND);
    const std::wstring api = ApiPath(ApiText(path));
    const ::DWORD attributes = ::GetFileAttributesW(api.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        return FailWith(ERROR_ACCESS_DENIED);
    }
    return ::RemoveDirectoryW(api.c_str()) != FALSE;
}

}  // namespace win32
