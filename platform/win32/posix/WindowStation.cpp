// The window station on Linux hosts: there is none to hide a window, so it always counts as visible.
#include "win32/common/HostWindowStation.h"

namespace win32::host {

bool WindowStationVisible() { return true; }

}  // namespace win32::host
