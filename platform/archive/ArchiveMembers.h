// The names of an archive's members, read through libarchive without unpacking anything.
#pragma once

#include "base/WideString.h"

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
// libarchive knows, to the archive's end. Where the archive does not say which characters its
// names hold (the usual ustar and GNU headers), they are read as UTF-8, as packs made on Linux and
// macOS spell them; on Linux, where names are bytes, the bytes stand as they are.
ArchiveMembers ReadArchiveMembers(const WideString& path);

// Has each tar started from now on read the names as ReadArchiveMembers does. Left to itself,
// bsdtar on Windows reads them in the OEM code page of the C runtime's locale, whatever the
// program's manifest says; it is told otherwise through its environment. On Linux nothing changes.
void ReadNamesInTarAsHere();

}  // namespace archives
