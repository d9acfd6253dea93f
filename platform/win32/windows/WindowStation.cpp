// The window station on Windows hosts: the process's own, and whether Windows marks it as one a user sees.
#include "win32/common/HostWindowStation.h"

#include <windows.h>

namespace win32::host {

bool WindowStationVisible()
{
    // The station handle belongs to the process, which must not close it.
    const HWINSTA station = ::GetProcessWindowStation();
    USEROBJECTFLAGS flags{};
    DWORD needed = 0;
    if (station == nullptr || !::GetUserObjectInformationW(station, UOI_FLAGS, &flags, sizeof flags, &needed)) {
        return true;
    }
    return (flags.dwFlags & WSF_VISIBLE) != 0;
}

}  // namespace win32::host
