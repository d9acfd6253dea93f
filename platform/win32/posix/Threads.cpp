// Thread identifier and sleep on POSIX hosts.
#include "win32/Threads.h"

#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace win32 {

DWORD GetCurrentThreadId() { return static_cast<DWORD>(::gettid()); }

void Sleep(DWORD milliseconds)
{
    timespec left{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

}  // namespace win32
