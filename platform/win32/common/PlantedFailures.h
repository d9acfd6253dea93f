// The failures that tests plant in the file services (FailNextCalls), as each service asks for the next one.
#pragma once

#include "win32/FaultSeam.h"
#include "win32/Win32Types.h"

namespace win32::common {

// The failure that the seam holds for the next call of `service`, or ErrorSuccess, which it takes:
// the call fails with it before the host is asked. Costs no lock while nothing is planted.
DWORD PlantedFailure(FileService service);

}  // namespace win32::common
