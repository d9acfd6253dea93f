// The names of an archive's members, read through libarchive without unpacking anything.
#pragma once

#include "tnt/WideString.h"

#include <string>
#include <vector>

namespace archives {

struct ArchiveMembers {
    // Each member's path as the archive names it, "/"-separated, in archive order. A byte that is
    // no UTF-8 character comes as its escaped form (see win32/CodePage.h).
    std::vector<WideString> paths;
    // Empty when the archive was read to its end; otherwise why not, in libarchive's words.
    std::string problem;
};

// Reads the member names of the archive `path` (a Windows path), in any format and filter
// libarchive knows, to the archive's end.
ArchiveMembers ReadArchiveMembers(const WideString& path);

}  // namespace archives
