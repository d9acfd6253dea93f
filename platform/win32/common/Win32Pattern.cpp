// Win32 wildcard matching as a folder search does it: the DOS forms of "*", "?" and "." that Windows
// makes of a search pattern, and names compared without regard to case.
#include "win32/common/Win32Pattern.h"

#include "win32/CaseFolding.h"

#include <algorithm>
#include <vector>

namespace win32::common {

using Element = Win32Pattern::Element;
using Token = Win32Pattern::Token;

namespace {

// What Windows makes of a search pattern: "*.*" (with a "." after it or not) is "*"; "?"
// is DosQm; "*" before "." is DosStar; "." before "*" or "?" is DosDot; the "."s that end
// the pattern go, once they have shaped what stood before them ("*." finds names without
// an extension).
std::vector<Element> Rewrite(std::u16string_view pattern)
{
    std::u16string_view trimmed = pattern;
    while (!trimmed.empty() && trimmed.back() == u'.') trimmed.remove_suffix(1);
    if (pattern == u"*.*" || (trimmed != pattern && trimmed == u"*.*")) return {{Token::Star, u'*'}};

    std::vector<Element> elements;
    for (std::size_t i = 0; i < trimmed.size(); ++i) {
        const char16_t c = trimmed[i];
        const char16_t next = i + 1 < pattern.size() ? pattern[i + 1] : u'\0';
        if (c == u'?') {
            elements.push_back({Token::DosQm, c});
        } else if (c == u'*') {
            elements.push_back({next == u'.' ? Token::DosStar : Token::Star, c});
        } else if (c == u'.' && (next == u'*' || next == u'?')) {
            elements.push_back({Token::DosDot, c});
        } else {
            elements.push_back({Token::Literal, c});
        }
    }
    return elements;
}

bool SameLetter(char16_t a, char16_t b) { return UpperCaseUnit(a) == UpperCaseUnit(b); }

// "*" any run, letters without regard to case: the plain patterns, by a greedy match with one
// backtrack point, the latest "*" seen.
bool MatchesPlain(const std::vector<Element>& pattern, std::u16string_view name)
{
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t starAt = pattern.size();
    std::size_t resumeName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p].token == Token::Star) {
            starAt = p++;
            resumeName = n;
        } else if (p < pattern.size() && SameLetter(pattern[p].character, name[n])) {
            ++p;
            ++n;
        } else if (starAt != pattern.size()) {
            p = starAt + 1;
            n = ++resumeName;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p].token == Token::Star) ++p;
    return p == pattern.size();
}

// Every pattern, the DOS forms included: the set of pattern positions reachable after each
// character of the name, as a name-in-expression match walks it.
bool MatchesDos(const std::vector<Element>& pattern, std::u16string_view name)
{
    const std::size_t lastDot = name.rfind(u'.');
    std::vector<char> states(pattern.size() + 1, 0);
    std::vector<char> next(pattern.size() + 1, 0);

    // Adds the positions reached from the marked ones without taking a character, at name position `n`.
    const auto close = [&](std::vector<char>& marked, std::size_t n) {
        const bool atDotOrEnd = n == name.size() || name[n] == u'.';
        for (std::size_t p = 0; p < pattern.size(); ++p) {
            if (marked[p] == 0) continue;
            switch (pattern[p].token) {
            case Token::Star:
            case Token::DosStar: marked[p + 1] = 1; break;
            case Token::DosQm:
                if (atDotOrEnd) {
                    std::size_t end = p;
                    while (end < pattern.size() && pattern[end].token == Token::DosQm) ++end;
                    marked[end] = 1;
                }
                break;
            case Token::DosDot:
                if (n == name.size()) marked[p + 1] = 1;
                break;
            case Token::Literal: break;
            }
        }
    };

    states[0] = 1;
    close(states, 0);
    for (std::size_t n = 0; n < name.size(); ++n) {
        std::fill(next.begin(), next.end(), 0);
        const char16_t c = name[n];
        bool any = false;
        for (std::size_t p = 0; p < pattern.size(); ++p) {
            if (states[p] == 0) continue;
            const Element& element = pattern[p];
            switch (element.token) {
            case Token::Literal:
                if (SameLetter(element.character, c)) next[p + 1] = 1;
                break;
            case Token::Star: next[p] = 1; break;
            case Token::DosStar:
                if (n != lastDot) next[p] = 1;
                break;
            case Token::DosQm:
                if (c != u'.') next[p + 1] = 1;
                break;
            case Token::DosDot:
                if (c == u'.') next[p + 1] = 1;
                break;
            }
        }
        close(next, n + 1);
        for (const char marked : next) any = any || marked != 0;
        if (!any) return false;
        states.swap(next);
    }
    return states[pattern.size()] != 0;
}

// Whether the pattern's elements take a lone ".", as Windows decides whether a search lists "." and
// "..": every element before one takes nothing in front of a ".", that one takes the dot (a "?"
// may, unlike in a name), and every element after it takes nothing at the end. The dots that ended
// the pattern, dropped by Rewrite, stand for one more element there, which takes a dot or nothing.
bool TakesLoneDot(std::vector<Element> elements, bool endedInDot)
{
    if (endedInDot) elements.push_back({Token::DosDot, u'.'});
    const auto nothingBeforeADot = [](const Element& e) {
        return e.token == Token::Star || e.token == Token::DosStar || e.token == Token::DosQm;
    };
    const auto takesTheDot = [](const Element& e) {
        return e.token == Token::Star || e.token == Token::DosQm || e.token == Token::DosDot ||
               (e.token == Token::Literal && e.character == u'.');
    };
    const auto nothingAtTheEnd = [](const Element& e) { return e.token != Token::Literal; };
    for (std::size_t at = 0; at < elements.size(); ++at) {
        if (takesTheDot(elements[at]) && std::all_of(elements.begin() + at + 1, elements.end(), nothingAtTheEnd))
            return true;
        if (!nothingBeforeADot(elements[at])) return false;
    }
    return false;
}

}  // namespace

bool HasWildcards(std::u16string_view text) { return text.find_first_of(u"*?") != std::u16string_view::npos; }

Win32Pattern::Win32Pattern(std::u16string_view pattern) : elements_(Rewrite(pattern))
{
    for (const Element& element : elements_) dos_ = dos_ || (element.token != Token::Literal && element.token != Token::Star);
    dotEntries_ = TakesLoneDot(elements_, pattern.ends_with(u'.'));
}

bool Win32Pattern::Matches(std::u16string_view name) const
{
    return dos_ ? MatchesDos(elements_, name) : MatchesPlain(elements_, name);
}

PatternParts SplitPattern(std::u16string_view pattern)
{
    std::size_t split = pattern.size();
    while (split > 0 && pattern[split - 1] != u'\\' && pattern[split - 1] != u'/') --split;
    return {split == 0 ? WideString(u".") : WideString(pattern.substr(0, split)), WideString(pattern.substr(split))};
}

}  // namespace win32::common
