// Whether the process's window station is one a user sees: a window shown on any other waits for ever.
#pragma once

namespace win32 {

// False for a window station that no user sees: a service's, SYSTEM's in session 0, as Windows says of
// the process's own (its flags without "visible"); false too while a test hides it through the seam.
// True where Windows cannot tell, so that a run is never refused on a guess, and on Linux, which has no
// window stations: there, whether a window can show is the GUI driver's to find out (a display).
bool ProcessWindowStationVisible();

}  // namespace win32
