// Conversions between UTF-16 and the 8-bit (ANSI) code page, which is UTF-8 on Linux.
#pragma once

#include "base/WideString.h"

#include <string>
#include <string_view>

namespace win32 {

// The code page's default character, for what it cannot hold.
inline constexpr char DefaultChar = '?';

// Bytes that are not valid UTF-8 are kept: each becomes the lone surrogate
// U+DC80 + byte, and WideToAnsi turns it back into that byte. Any other lone
// surrogate has no place in the code page and becomes DefaultChar.
std::string WideToAnsi(std::u16string_view text);
// WideToAnsi(text) appended to `out`.
void AppendAnsi(std::string& out, std::u16string_view text);
WideString AnsiToWide(std::string_view text);

// Whether a UTF-16 code unit stands for an undecodable byte (see above).
constexpr bool IsEscapedByte(char16_t unit) { return unit >= 0xDC80 && unit <= 0xDCFF; }

}  // namespace win32
