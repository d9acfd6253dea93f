// The date-time value of a host time stamp, in local time to the millisecond.
#pragma once

#include "win32/Win32Types.h"

#include <ctime>

namespace win32::posix {

TDateTime LocalDateTime(std::time_t seconds, long nanoseconds);

}  // namespace win32::posix
