// GetShortPathNameW on Windows hosts: the system's own, asked through "\\?\" so that a path of any depth has one.
#include "win32/ShortPathName.h"

#include "win32/ExtendedPath.h"

#include "win32/windows/WinEntry.h"
#include "win32/windows/WinErrors.h"
#include "win32/windows/WinText.h"

#include <string>

namespace win32 {

using namespace windows;

std::optional<WideString> GetShortPathNameW(const WideString& path)
{
    if (path.empty()) {
        FailWith(ERROR_PATH_NOT_FOUND);
        return std::nullopt;
    }
    const std::wstring given = ApiText(path);
    const std::wstring api = ApiPath(given);
    // A short form is never longer than the path it stands for.
    std::wstring shortPath(api.size() + 1, L'\0');
    const ::DWORD length = ::GetShortPathNameW(api.c_str(), shortPath.data(), static_cast<::DWORD>(shortPath.size()));
    if (length == 0 || length >= shortPath.size()) return std::nullopt;
    shortPath.resize(length);
    // The prefix that lifted the old limit is ours, not the path's.
    const WideString found = FromApi(shortPath.c_str(), shortPath.size());
    return api != given ? WithoutExtendedLengthPrefix(found) : found;
}

}  // namespace win32
