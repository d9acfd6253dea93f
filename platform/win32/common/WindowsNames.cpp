// WhyWindowsCannotName on every host: device names, a dot or a blank at the end, forbidden characters, length.
#include "win32/WindowsNames.h"

#include "win32/CodePage.h"
#include "win32/common/DeviceNames.h"

namespace win32 {

namespace {

// A character that no Windows name holds, or none.
std::optional<std::string> ForbiddenCharacter(char16_t c)
{
    if (c < 32) return "a control character";
    if (IsEscapedByte(c)) return "a byte that is no UTF-8 character";
    // Both separators are in the set, so a path of several parts is refused.
    for (const char forbidden : std::string_view("<>:\"|?*\\/")) {
        if (c == static_cast<char16_t>(forbidden)) return std::string("the character '") + forbidden + "'";
    }
    return std::nullopt;
}

bool IsLetterOrDigit(char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

}  // namespace

// The last dot splits the name into a base of at most 8 units and an extension of at most 3. The
// base's first "~" needs something on both sides, and only ASCII letters or digits may follow it:
// "PROGRA~1.TXT" passes, "~1" and "A~B~1" do not.
bool HasShortNameForm(std::u16string_view name)
{
    const std::size_t dot = name.rfind(u'.');
    const std::u16string_view base = name.substr(0, dot);
    // Without the npos case the unsigned subtraction would wrap round to the whole length, and
    // "PROGRA~1" would count 8 units of extension and fail.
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
    // Comes first because back() further down needs at least one unit.
    if (name.empty()) return "an empty name";
    // Precedes the check for a final dot, which would otherwise answer for these.
    if (name == u"." || name == u"..") return "a step to its own folder or the one above";
    if (name.size() > LongestName) return "longer than " + std::to_string(LongestName) + " characters";
    for (const char16_t c : name) {
        if (auto forbidden = ForbiddenCharacter(c)) return forbidden;
    }
    if (name.back() == u'.') return "a dot at its end";
    if (name.back() == u' ') return "a blank at its end";
    if (const auto device = common::DeviceName(name)) return "a device name (" + *device + ")";
    return std::nullopt;
}

}  // namespace win32
