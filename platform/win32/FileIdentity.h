// Which file or folder a path leads to: two paths with the same identity name one entry, however spelt.
#pragma once

#include "base/WideString.h"
#include "win32/SameFile.h"

#include <optional>

namespace win32 {

// The identity of what `path` leads to, links followed, as a handle opened on it would
// tell. None, with the last error set, when nothing is there.
std::optional<FileIdentity> GetFileIdentityW(const WideString& path);

}  // namespace win32
