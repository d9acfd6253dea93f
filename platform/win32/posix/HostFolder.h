// Reading a host folder whole: its entries' names and what the types its listing gives tell.
#pragma once

#include "win32/common/HostFiles.h"

#include <optional>
#include <vector>

namespace win32::posix {

// Whether an entry of this listed type (DT_REG, DT_DIR, DT_LNK, ... or DT_UNKNOWN where the host
// does not say) may be a folder: a folder, a link (to one, perhaps), or an entry of no type given.
bool MayBeFolder(unsigned char type);

// The entries of a folder in the order the host gives them, "." and ".." left out, each kept once
// as the listing reads it; none when the folder cannot be read to its end (errno says why). The
// folder is closed before this returns, so a search or a walk holds no descriptor per level,
// however deep the tree.
std::optional<std::vector<host::ListedEntry>> ReadHostFolder(const std::string& folder);

}  // namespace win32::posix
