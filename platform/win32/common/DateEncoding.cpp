// Date-time values to and from a local date and time: days since 30 December 1899, the same on every host.
#include "win32/LocalTime.h"

#include <cmath>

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

// The civil date `days` days after 1 January 1970 (before it when negative).
void CivilFromDays(long days, int& year, int& month, int& day)
{
    days += 719468;
    const long era = (days >= 0 ? days : days - 146096) / 146097;
    const long dayOfEra = days - era * 146097;
    const long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long monthIndex = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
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

DateTimeParts DecodeDateTime(TDateTime value)
{
    // Whole days and the time of day, to the millisecond, each counted away from the epoch.
    const double wholeDays = value >= 0 ? std::floor(value) : std::ceil(value);
    auto milliseconds = static_cast<long>(std::llround(std::fabs(value - wholeDays) * 86400000.0));
    long days = static_cast<long>(wholeDays);
    if (milliseconds >= 86400000L) {
        milliseconds -= 86400000L;
        days += value >= 0 ? 1 : -1;
    }
    DateTimeParts parts{};
    CivilFromDays(days - DaysBefore1970, parts.year, parts.month, parts.day);
    parts.millisecond = static_cast<int>(milliseconds % 1000);
    parts.second = static_cast<int>(milliseconds / 1000 % 60);
    parts.minute = static_cast<int>(milliseconds / 60000 % 60);
    parts.hour = static_cast<int>(milliseconds / 3600000);
    return parts;
}

}  // namespace win32
