// The wildcard rules of Win32 folder searches, for hosts whose searches do not match patterns.
#pragma once

#include <string_view>

namespace win32::posix {

// "*" any run of characters, "?" exactly one, letters without regard to case,
// and "*.*" every name, dotless ones included.
bool MatchesWin32Pattern(std::u16string_view pattern, std::u16string_view name);

bool HasWildcards(std::u16string_view text);

}  // namespace win32::posix
