// Linux hosts: a child just forked bound to its parent's life, so that it never runs on without it.
#pragma once

#include <sys/types.h>

namespace win32::posix {

// Called in the child between fork and exec (async-signal-safe): the kernel sends it SIGKILL once
// the thread that forked it ends. False when its parent is no longer `parent` (the pid of the
// process that forked, read before the fork): that process ended before the tie was made, the
// signal will never come, and the child must end at once.
bool TieToParent(pid_t parent);

}  // namespace win32::posix
