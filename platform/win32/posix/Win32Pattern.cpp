// Win32 wildcard matching, case-insensitive as NTFS compares names.
#include "win32/posix/Win32Pattern.h"

#include "win32/CaseFolding.h"

namespace win32::posix {

// Matches names against wildcard patterns in one loop, without recursion, comparing single UTF-16
// units through UpperCaseUnit.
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
        } else if (p < pattern.size() && (pattern[p] == u'?' || UpperCaseUnit(pattern[p]) == UpperCaseUnit(name[n]))) {
            ++p;
            ++n;
        } else if (starAt != std::u16string_view::npos) {
            // Let the latest star take one more unit and retry what follows it: "*ab" on "aab"
            // fails at the second "a", so n returns to 1 and the rest matches.
            p = starAt + 1;
            n = ++resumeName;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*') ++p;
    // Leftover stars match nothing, so "a*" takes "a"; any other leftover fails.
    return p == pattern.size();
}

}  // namespace win32::posix
