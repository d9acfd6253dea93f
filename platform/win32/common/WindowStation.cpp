// ProcessWindowStationVisible on every host: the host's answer, unless a test hides the window station.
#include "win32/WindowStation.h"

#include "win32/FaultSeam.h"
#include "win32/common/HostWindowStation.h"

#include <atomic>

namespace win32 {

namespace {

std::atomic<bool> hiddenByTest{false};

}  // namespace

void HideWindowStation(bool hidden) { hiddenByTest = hidden; }

bool ProcessWindowStationVisible() { return !hiddenByTest && host::WindowStationVisible(); }

}  // namespace win32
