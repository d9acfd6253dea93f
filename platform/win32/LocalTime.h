// Date-time values: local time as days since 30 December 1899, the time of day as the fraction.
#pragma once

#include "win32/Win32Types.h"

namespace win32 {

// The date-time value of a local date and time, to the millisecond.
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond);

// A date-time value taken apart, to the millisecond.
struct DateTimeParts {
    int year;
    int month;
    int day;
    int hour;
    int minute;
    int second;
    int millisecond;
};
DateTimeParts DecodeDateTime(TDateTime value);

// The local time now, to the millisecond.
TDateTime Now();

}  // namespace win32
