// Wide text between our UTF-16 strings and the Win32 API's wchar_t, which is UTF-16 on Windows too.
#pragma once

#include "base/WideString.h"

#include <string>

namespace win32::windows {

// The API's view of our text, without a copy: both are 16-bit code units.
inline const wchar_t* ApiText(const WideString& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

inline WideString FromApi(const wchar_t* text) { return WideString(reinterpret_cast<const char16_t*>(text)); }

inline WideString FromApi(const wchar_t* text, std::size_t length)
{
    return WideString(reinterpret_cast<const char16_t*>(text), length);
}

}  // namespace win32::windows
