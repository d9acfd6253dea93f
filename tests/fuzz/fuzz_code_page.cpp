// Fuzz target for the code-page conversions: bytes survive the trip through UTF-16, and any UTF-16 converts.
#include "win32/CodePage.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void Broken() { __builtin_trap(); }

// Whether every surrogate in `text` is half of a pair.
bool IsWellFormed(std::u16string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    // Any bytes, valid UTF-8 or not, come back exactly; a byte never takes more than one unit.
    const WideString wide = win32::AnsiToWide(bytes);
    if (wide.size() > bytes.size()) Broken();
    if (win32::WideToAnsi(wide) != bytes) Broken();
    // Only undecodable bytes become lone surrogates, and only in the escape range.
    for (std::size_t i = 0; i < wide.size(); ++i) {
        const char16_t c = wide[i];
        const bool pair =
            c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF;
        if (pair) {
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF && !win32::IsEscapedByte(c)) {
            Broken();
        }
    }

    // The same bytes as little-endian UTF-16: any units convert, at most three bytes each.
    std::u16string units(size / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i) {
        units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    }
    const std::string ansi = win32::WideToAnsi(units);
    if (ansi.size() > 3 * units.size()) Broken();
    std::string appended = "x";
    win32::AppendAnsi(appended, units);
    if (appended != "x" + ansi) Broken();
    // Well-formed UTF-16 comes back exactly.
    if (IsWellFormed(units) && win32::AnsiToWide(ansi) != units) Broken();
    return 0;
}
