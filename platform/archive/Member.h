// An archive's member as its readers give it: its path, its kind, its size, what a hard link names.
#pragma once

#include "base/WideString.h"

#include <cstdint>

namespace archives {

enum class MemberKind { Folder, File, SymbolicLink, HardLink, Other };

struct Member {
    // The path as the archive names it, "/"-separated. A byte that is no UTF-8 character comes
    // as its escaped form (see win32/CodePage.h).
    WideString path;
    MemberKind kind = MemberKind::Other;
    // The bytes of a file's content, as its header gives them; 0 for every other kind.
    std::uint64_t size = 0;
    // What a hard link names: the path of an earlier member, as `path` is spelt; empty for every other kind.
    WideString linkTarget;

    bool operator==(const Member&) const = default;
};

}  // namespace archives
