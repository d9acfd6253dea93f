// Which processes hold a file open, by their descriptors in /proc on Linux.
#pragma once

#include <sys/types.h>

#include <functional>

namespace win32::posix {

// Calls `holds` with the id of each process that has a descriptor leading to the file
// `device`/`inode`, a process once for each such descriptor, leaving out the descriptor `ownFd`
// of this process (-1 leaves out none); `holds` ends the scan by returning false. A process that
// ends meanwhile, or whose descriptors we may not read, shows none. False when /proc cannot be read.
bool ForEachHolder(dev_t device, ino_t inode, int ownFd, const std::function<bool(pid_t)>& holds);

// True when some descriptor of some process, other than `ownFd` of this process, leads
// to the file `device`/`inode`. Also true when /proc cannot be read, since then nobody
// can vouch that the file is free.
bool IsOpenElsewhere(dev_t device, ino_t inode, int ownFd);

}  // namespace win32::posix
