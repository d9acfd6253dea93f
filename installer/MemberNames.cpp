// NamesOf, UpperCase and AsText: a member's path split at "/", upper-cased unit by unit, its control characters escaped.
#include "MemberNames.h"

#include "win32/CodePage.h"

#include <algorithm>

std::vector<WideString> NamesOf(const WideString& path)
{
    std::vector<WideString> names;
    for (std::size_t start = 0; start <= path.size();) {
        // Without a further "/", the end is the path's size, so the next start lies past it and
        // the loop ends.
        const std::size_t end = std::min(path.find(u'/', start), path.size());
        WideString name = path.substr(start, end - start);
        // ".." stays in the list as a name of its own.
        if (!name.empty() && name != u".") names.push_back(std::move(name));
        start = end + 1;
    }
    return names;
}

WideString UpperCase(WideString text)
{
    for (char16_t& c : text) c = UpperCaseUnit(c);
    return text;
}

std::string AsText(const WideString& path)
{
    const std::string text = win32::WideToAnsi(path);
    std::string shown;
    for (const char c : text) {
        // Where char is signed, a UTF-8 byte from 0x80 up would be negative, fail the test below
        // and index Digits out of range.
        const auto code = static_cast<unsigned char>(c);
        if (code >= 0x20 && code != 0x7F) {
            shown += c;
            continue;
        }
        constexpr char Digits[] = "0123456789ABCDEF";
        // High half first: a line feed, 10, gives \x0A.
        shown += std::string("\\x") + Digits[code >> 4] + Digits[code & 0xF];
    }
    return shown;
}
