// TieToParent on Linux hosts: PR_SET_PDEATHSIG, then the parent checked, as prctl(2) advises.
#include "win32/posix/ParentTie.h"

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace win32::posix {

bool TieToParent(pid_t parent)
{
    // SIGKILL, not SIGTERM: the child is still ours until exec, and after it a program may catch
    // or ignore anything else. A parent that dies after this call kills the child; one that died
    // before it has handed the child to another reaper already, which the check below sees.
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) return false;
    return ::getppid() == parent;
}

}  // namespace win32::posix
