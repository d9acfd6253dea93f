// Date-time values from a local date and time: days since 30 December 1899, the same on every host.
#include "win32/LocalTime.h"

namespace win32 {
namespace {

// Days from 1 January 1970 to the given civil date (proleptic Gregorian).
long DaysFromCivil(int year, int month, int day)
{
    year -= month <= 2 ? 1 : 0;
    const long era = (year >= 0 ? year : year - 399) / 400;
    const long yearOfEra = year - era * 400;
    const long dayOfYear = (153L * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// 30 December 1899, the day that date-time values count from, is this many days before 1970.
constexpr long DaysBefore1970 = 25569;

}  // namespace

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond)
{
    const double days = static_cast<double>(DaysFromCivil(year, month, day) + DaysBefore1970);
    const double fraction = (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + millisecond) / 86400000.0;
    // Before the epoch the whole days count back while the time of day still counts forward.
    return days >= 0 ? days + fraction : days - fraction;
}

}  // namespace win32
