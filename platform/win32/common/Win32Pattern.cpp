// Win32 wildcard matching, case-insensitive as NTFS compares names.
#include "win32/common/Win32Pattern.h"

#include "win32/CaseFolding.h"

namespace win32::common {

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
            p = starAt + 1;
            n = ++resumeName;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*') ++p;
    return p == pattern.size();
}

PatternParts SplitPattern(std::u16string_view pattern)
{
    std::size_t split = pattern.size();
    while (split > 0 && pattern[split - 1] != u'\\' && pattern[split - 1] != u'/') --split;
    return {split == 0 ? WideString(u".") : WideString(pattern.substr(0, split)), WideString(pattern.substr(split))};
}

}  // namespace win32::common
