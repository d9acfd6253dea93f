// File times on Windows hosts: the entry's own three times, in local time.
#include "win32/FileTimes.h"

#include "win32/windows/WinEntry.h"
#include "win32/windows/WinErrors.h"
#include "win32/windows/WinText.h"

namespace win32 {

using namespace windows;

namespace {

// Reads an entry's three time stamps through EntryStatus and turns each into a local TDateTime,
// failing as a whole if one cannot be converted.
bool LocalDateTime(const FILETIME& stamp, TDateTime& value)
{
    FILETIME local{};
    SYSTEMTIME parts{};
    // The shift uses the UTC offset in force now, not the one at the stamp's date.
    if (::FileTimeToLocalFileTime(&stamp, &local) == FALSE || ::FileTimeToSystemTime(&local, &parts) == FALSE) {
        return false;
    }
    value = EncodeDateTime(parts.wYear, parts.wMonth, parts.wDay, parts.wHour, parts.wMinute, parts.wSecond,
                           parts.wMilliseconds);
    return true;
}

}  // namespace

bool GetFileTimesW(const WideString& path, FileTimes& times)
{
    if (path.empty()) return FailWith(ERROR_PATH_NOT_FOUND);
    const auto status = EntryStatus(ApiText(path));
    if (!status) return false;
    // Filled apart from the caller's struct, so that a failure on the second or third stamp leaves
    // `times` untouched.
    FileTimes read;
    if (!LocalDateTime(status->creation, read.Creation) || !LocalDateTime(status->lastWrite, read.LastWrite) ||
        !LocalDateTime(status->lastAccess, read.LastAccess)) {
        return false;
    }
    times = read;
    return true;
}

}  // namespace win32
