// WhyWindowsCannotName on every host: device names, a dot or a blank at the end, forbidden characters, length.
#include "win32/WindowsNames.h"

#include "win32/CaseFolding.h"
#include "win32/CodePage.h"

#include <array>

namespace win32 {

namespace {

// A character that no Windows name holds, or none.
std::optional<std::string> ForbiddenCharacter(char16_t c)
{
    if (c < 32) return "a control character";
    if (IsEscapedByte(c)) return "a byte that is no UTF-8 character";
    for (const char forbidden : std::string_view("<>:\"|?*\\/")) {
        if (c == static_cast<char16_t>(forbidden)) return std::string("the character '") + forbidden + "'";
    }
    return std::nullopt;
}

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

// The device that `name` stands for, with or without an extension and blanks before it, or none:
// Windows opens the device, whatever folder the name lies in. The console's own two, CONIN$ and
// CONOUT$, count as well.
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

bool IsLetterOrDigit(char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

}  // namespace

bool HasShortNameForm(std::u16string_view name)
{
    const std::size_t dot = name.rfind(u'.');
    const std::u16string_view base = name.substr(0, dot);
    const std::size_t extension = dot == std::u16string_view::npos ? 0 : name.size() - dot - 1;
    const std::size_t tilde = base.find(u'~');
    if (base.size() > 8 || extension > 3 || tilde == std::u16string_view::npos || tilde == 0 ||
        tilde + 1 == base.size()) {
        return false;
    }
    for (const char16_t c : base.substr(tilde + 1)) {
        if (!IsLetterOrDigit(c)) return false;
    }
    return true;
}

std::optional<std::string> WhyWindowsCannotName(std::u16string_view name)
{
    if (name.empty()) return "an empty name";
    if (name == u"." || name == u"..") return "a step to its own folder or the one above";
    if (name.size() > LongestName) return "longer than " + std::to_string(LongestName) + " characters";
    for (const char16_t c : name) {
        if (auto forbidden = ForbiddenCharacter(c)) return forbidden;
    }
    if (name.back() == u'.') return "a dot at its end";
    if (name.back() == u' ') return "a blank at its end";
    if (const auto device = DeviceName(name)) return "a device name (" + *device + ")";
    return std::nullopt;
}

}  // namespace win32
