// Win32 wildcard matching, case-insensitive as NTFS compares names.
#include "win32/posix/Win32Pattern.h"

namespace win32::posix {
namespace {

// Upper case of one UTF-16 unit for the scripts that names commonly use:
// Latin (ASCII, Latin-1, Latin Extended-A), Greek and Cyrillic.
char16_t UpperCase(char16_t c)
{
    if (c >= u'a' && c <= u'z') return c - 0x20;
    if (c < 0x80) return c;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
    if (c == 0xFF) return 0x178;
    if (c >= 0x100 && c <= 0x17F) {
        const bool pairsEvenUpper = (c <= 0x137) || (c >= 0x14A && c <= 0x177);
        const bool pairsOddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (pairsEvenUpper && (c & 1) == 1) return c - 1;
        if (pairsOddUpper && (c & 1) == 0) return c - 1;
        return c;
    }
    if (c >= 0x3B1 && c <= 0x3C9) return c == 0x3C2 ? 0x3A3 : c - 0x20;
    if (c >= 0x430 && c <= 0x44F) return c - 0x20;
    if (c >= 0x450 && c <= 0x45F) return c - 0x50;
    return c;
}

}  // namespace

bool HasWildcards(std::u16string_view text) { return text.find_first_of(u"*?") != std::u16string_view::npos; }

bool MatchesWin32Pattern(std::u16string_view pattern, std::u16string_view name)
{
    if (pattern == u"*.*") return true;

    // Greedy match with one backtrack point: the latest "*" seen.
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t starAt = std::u16string_view::npos;
    std::size_t resumeName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == u'*') {
            starAt = p++;
            resumeName = n;
        } else if (p < pattern.size() && (pattern[p] == u'?' || UpperCase(pattern[p]) == UpperCase(name[n]))) {
            ++p;
            ++n;
        } else if (starAt != std::u16string_view::npos) {
            p = starAt + 1;
            n = ++resumeName;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*') ++p;
    return p == pattern.size();
}

}  // namespace win32::posix
