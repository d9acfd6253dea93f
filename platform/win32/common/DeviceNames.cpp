// DeviceName on every host: the plain devices, the console's two, and COM and LPT with their digits.
#include "win32/common/DeviceNames.h"

#include "win32/CaseFolding.h"

#include <array>

namespace win32::common {

namespace {

// The digit that ends a numbered device name, COM1 to COM9 and LPT1 to LPT9: Windows takes the
// superscripts one, two and three for digits there too. None for any other character.
std::optional<char> DeviceDigit(char16_t c)
{
    if (c >= u'1' && c <= u'9') return static_cast<char>(c);
    if (c == u'\u00B9') return '1';
    if (c == u'\u00B2') return '2';
    if (c == u'\u00B3') return '3';
    return std::nullopt;
}

}  // namespace

std::optional<std::string> DeviceName(std::u16string_view name)
{
    std::u16string_view base = name.substr(0, name.find(u'.'));
    while (!base.empty() && base.back() == u' ') base.remove_suffix(1);
    std::string upper;
    for (const char16_t c : base) {
        const char16_t u = UpperCaseUnit(c);
        if (u <= 0x7F) {
            upper += static_cast<char>(u);
        } else if (const auto digit = DeviceDigit(u); digit && upper.size() == 3) {
            upper += static_cast<char>(*digit);
        } else {
            return std::nullopt;
        }
    }
    static constexpr std::array<std::string_view, 6> Plain{"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (const std::string_view device : Plain) {
        if (upper == device) return std::string(device);
    }
    const bool numbered = upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) &&
                          DeviceDigit(static_cast<char16_t>(upper[3]));
    return numbered ? std::optional(upper) : std::nullopt;
}

}  // namespace win32::common
