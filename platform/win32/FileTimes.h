// The three times of a file, in local date-time values.
#pragma once

#include "base/WideString.h"
#include "win32/LocalTime.h"

namespace win32 {

struct FileTimes {
    TDateTime Creation = 0;
    TDateTime LastWrite = 0;
    TDateTime LastAccess = 0;
};

// The times of the entry at `path` (a link's own times, not its target's), in
// local time to the millisecond. Creation is the birth time where the file
// system keeps one, else the last status change. False, with `times`
// unchanged, when there is no such entry.
bool GetFileTimesW(const WideString& path, FileTimes& times);

}  // namespace win32
