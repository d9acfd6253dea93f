// The separators that end a name in a Windows path.
#pragma once

namespace win32::common {

// Whether `c` ends a name in a path: Windows takes "/" for "\" wherever it parses one.
constexpr bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

}  // namespace win32::common
