// The wildcard rules of Win32 folder searches, matched by our own code on every host.
#pragma once

#include "base/WideString.h"

#include <string_view>
#include <vector>

namespace win32::common {

// A search pattern as Windows reads it: "*" any run of characters, "?" one, letters without
// regard to case, and the older DOS rules that Windows keeps for searches: "*.*" is every
// name; a pattern ending in "." takes names without an extension ("*." finds "a");
// ".*" and "?" before a "." or the end may take nothing ("aa*.*" finds "aa", "??." finds
// "a" and "aa"); a "*" before a "." never takes the name's last ".".
class Win32Pattern {
public:
    explicit Win32Pattern(std::u16string_view pattern);
    bool Matches(std::u16string_view name) const;

    // Whether a folder search with this pattern lists "." and "..". Windows lists both where
    // the pattern takes a lone ".", a "?" standing for that dot as well: "*", "*.", "?", "??."
    // and "..*" list them, "*.jpg" and "a*." do not, whatever the pattern makes of other names.
    bool TakesDotEntries() const { return dotEntries_; }

    // One element of the pattern after the rewriting.
    enum class Token : char {
        Literal,  // one character, without regard to case
        Star,     // any run of characters
        DosStar,  // "*" before a ".": any run that does not take the name's last "."
        DosQm,    // "?": one character that is not a "."; at a "." or the end, the run of them takes nothing
        DosDot,   // "." before "*" or "?": a "." or, past the end of the name, nothing
    };
    struct Element {
        Token token;
        char16_t character;
    };

private:
    std::vector<Element> elements_;
    bool dos_ = false;
    bool dotEntries_ = false;
};

bool HasWildcards(std::u16string_view text);

// A search pattern split before its last name: the folder part, with its final "\" or
// "/" ("." when there is none), and the last name, where the wildcards stand.
struct PatternParts {
    WideString folder;
    WideString last;
};
PatternParts SplitPattern(std::u16string_view pattern);

}  // namespace win32::common
