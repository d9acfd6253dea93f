// GetFullPathNameW on Windows hosts: the system's own.
#include "win32/FinalPath.h"

#include "win32/windows/WinErrors.h"
#include "win32/windows/WinText.h"

#include <vector>

namespace win32 {

using namespace windows;

// Asks the system for the full path, growing the buffer at most once; an empty result means
// failure.
WideString GetFullPathNameW(const WideString& path)
{
    if (path.empty()) {
        FailWith(ERROR_PATH_NOT_FOUND);
        return {};
    }
    const std::wstring api = ApiText(path);
    std::vector<wchar_t> full(api.size() + MAX_PATH);
    ::DWORD length = ::GetFullPathNameW(api.c_str(), static_cast<::DWORD>(full.size()), full.data(), nullptr);
    // A result that fits is counted without its NUL, a needed size with it: 300 characters in a
    // buffer of 270 give 301, then 300.
    if (length >= full.size()) {
        full.resize(length);
        length = ::GetFullPathNameW(api.c_str(), static_cast<::DWORD>(full.size()), full.data(), nullptr);
    }
    if (length == 0 || length >= full.size()) return {};
    return FromApi(full.data(), length);
}

}  // namespace win32
