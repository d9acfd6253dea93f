// Whether any process other than through one given descriptor holds a file open, by /proc on Linux.
#pragma once

#include <sys/types.h>

namespace win32::posix {

// True when some descriptor of some process, other than `ownFd` of this process, leads
// to the file `device`/`inode`. Also true when /proc cannot be read, since then nobody
// can vouch that the file is free.
bool IsOpenElsewhere(dev_t device, ino_t inode, int ownFd);

}  // namespace win32::posix
