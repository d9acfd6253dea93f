// The short form of a path, as GetShortPathNameW gives it: each name that has an 8.3 alias spelt by it.
#pragma once

#include "base/WideString.h"

#include <optional>

namespace win32 {

// The existing `path` with each name spelt by its short alias where the volume keeps one (on
// Windows, volumes may keep none); a name without an alias stays as it is, so a host that keeps
// none gives the path back. None, with the last error set, when the path does not exist.
std::optional<WideString> GetShortPathNameW(const WideString& path);

}  // namespace win32
