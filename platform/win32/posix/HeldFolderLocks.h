// Linux hosts: the folder locks this process holds, for the programs it starts to hold with it.
#pragma once

#include "win32/posix/UniqueFd.h"

#include <vector>

namespace win32::posix {

// A duplicate of the descriptor of every folder lock held now, numbered 3 or above and closed on
// exec. flock belongs to the open file description, which a duplicate shares: a started program
// that keeps one across exec holds that lock until it ends, even once we have let go of ours.
std::vector<UniqueFd> DuplicateHeldFolderLocks();

}  // namespace win32::posix
