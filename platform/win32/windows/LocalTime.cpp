// The local time now on Windows hosts, from GetLocalTime.
#include "win32/LocalTime.h"

#include <windows.h>

namespace win32 {

TDateTime Now()
{
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    return EncodeDateTime(now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds);
}

}  // namespace win32
