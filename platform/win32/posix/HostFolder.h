// Reading a host folder whole: its entries' names and the types its listing gives.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace win32::posix {

struct HostFolderEntry {
    std::string name;
    unsigned char type;  // DT_REG, DT_DIR, DT_LNK, ... or DT_UNKNOWN where the host does not say
};

// Whether an entry of this listed type may be a folder: a folder, a link (to one, perhaps),
// or an entry whose type the host did not give.
bool MayBeFolder(const HostFolderEntry& entry);

// The entries of a folder in the order the host gives them, "." and ".." left out; none
// when the folder cannot be read to its end (errno says why). The folder is closed before
// this returns, so a search or a walk holds no descriptor per level, however deep the tree.
std::optional<std::vector<HostFolderEntry>> ReadHostFolder(const std::string& folder);

}  // namespace win32::posix
