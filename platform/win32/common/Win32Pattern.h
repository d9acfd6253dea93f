// The wildcard rules of Win32 folder searches, matched by our own code on every host.
#pragma once

#include "tnt/WideString.h"

#include <string_view>

namespace win32::common {

// "*" any run of characters, "?" exactly one, letters without regard to case,
// and "*.*" every name, dotless ones included.
bool MatchesWin32Pattern(std::u16string_view pattern, std::u16string_view name);

bool HasWildcards(std::u16string_view text);

// A search pattern split before its last name: the folder part, with its final "\" or
// "/" ("." when there is none), and the last name, where the wildcards stand.
struct PatternParts {
    WideString folder;
    WideString last;
};
PatternParts SplitPattern(std::u16string_view pattern);

}  // namespace win32::common
