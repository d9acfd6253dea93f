// The local time now, from the POSIX clock and time zone.
#include "win32/LocalTime.h"

#include "win32/posix/LocalDateTime.h"

#include <ctime>

namespace win32 {

TDateTime Now()
{
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return posix::LocalDateTime(now.tv_sec, now.tv_nsec);
}

}  // namespace win32

namespace win32::posix {

TDateTime LocalDateTime(std::time_t seconds, long nanoseconds)
{
    tm local {};
    ::localtime_r(&seconds, &local);
    return EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                          local.tm_sec, static_cast<int>(nanoseconds / 1000000));
}

}  // namespace win32::posix
