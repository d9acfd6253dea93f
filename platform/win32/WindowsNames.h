// The names that Windows can hold, which a name made on another system may not be.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace win32 {

// The most UTF-16 code units that one name on a Windows volume may have.
inline constexpr std::size_t LongestName = 255;

// Why Windows cannot hold `name` (one name, no separator) as the name of a file or folder, in
// a few words: "a device name (AUX)", "a dot at its end", "the character ':'", and so on. None
// when it can. "." and ".." are no names of their own.
std::optional<std::string> WhyWindowsCannotName(std::u16string_view name);

// Whether `name` has the form of the short (8.3) name that Windows gives a long name on a volume
// that makes them: at most eight characters, a '~' after the first of them followed by letters
// and digits alone ("ABCDEF~1", or Wine's "ABCD~GPT"), and an extension of at most three. A file
// of such a name may be another file's second name, and writing it replaces that file.
bool HasShortNameForm(std::u16string_view name);

}  // namespace win32
