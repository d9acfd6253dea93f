// The extended-length form of a path ("\\?\"), which lifts the old path limit and Windows' device names.
#pragma once

#include "base/WideString.h"

#include <cstddef>

namespace win32 {

// The old path limit (MAX_PATH, 260) less room for an 8.3 file name, which a folder's path must
// leave: a path at least this long is given in the extended-length form.
inline constexpr std::size_t LongestPlainPath = 260 - 12;

// The extended-length form of the full path `full`: "D:\x" as "\\?\D:\x", a share's
// "\\server\share\x" as "\\?\UNC\server\share\x"; a path in that form already stays as it is.
WideString ExtendedLengthForm(const WideString& full);

// The plain form of a path that may be in the extended-length form: the inverse of ExtendedLengthForm.
WideString WithoutExtendedLengthPrefix(const WideString& path);

}  // namespace win32
