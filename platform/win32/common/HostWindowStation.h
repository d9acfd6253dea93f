// The host's own answer behind ProcessWindowStationVisible, which the tests' seam can overrule.
#pragma once

namespace win32::host {

bool WindowStationVisible();

}  // namespace win32::host
