// Environment variables on Windows hosts: the system's own, in UTF-16, and its temporary folder.
#include "win32/Environment.h"

#include "win32/windows/WinText.h"

#include <windows.h>

#include <vector>

namespace win32 {

using windows::ApiText;

std::optional<WideString> GetEnvironmentVariableW(const WideString& name)
{
    std::vector<wchar_t> value(256);
    for (;;) {
        ::SetLastError(ERROR_SUCCESS);
        const ::DWORD length = ::GetEnvironmentVariableW(ApiText(name), value.data(), static_cast<::DWORD>(value.size()));
        if (length == 0 && ::GetLastError() != ERROR_SUCCESS) return std::nullopt;
        if (length < value.size()) return windows::FromApi(value.data(), length);
        value.resize(length);
    }
}

bool SetEnvironmentVariableW(const WideString& name, const std::optional<WideString>& value)
{
    return ::SetEnvironmentVariableW(ApiText(name), value ? ApiText(*value) : nullptr) != FALSE;
}

WideString GetTempPathW()
{
    // The longest answer GetTempPathW gives is MAX_PATH + 1 characters, its final "\" included.
    wchar_t folder[MAX_PATH + 2];
    const ::DWORD length = ::GetTempPathW(MAX_PATH + 2, folder);
    if (length == 0 || length > MAX_PATH + 1) return {};
    return windows::FromApi(folder, length);
}

}  // namespace win32
