// Which file or folder a path leads to: two paths with the same identity name one entry, however spelt.
#pragma once

#include "base/WideString.h"

#include <cstdint>
#include <optional>

namespace win32 {

// The volume serial number and file index that GetFileInformationByHandle gives of a handle.
struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The identity of what `path` leads to, links followed, as a handle opened on it would
// tell. None, with the last error set, when nothing is there.
std::optional<FileIdentity> GetFileIdentityW(const WideString& path);

}  // namespace win32
