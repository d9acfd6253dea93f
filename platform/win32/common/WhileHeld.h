// The retries that wait out a short-lived holder, shared by every host's file services and the shell's walk.
#pragma once

#include "base/WideString.h"
#include "win32/FaultSeam.h"
#include "win32/common/HostFiles.h"
#include "win32/common/PlantedFailures.h"

#include <functional>

namespace win32::common {

// Tries `operation` on `path` (and `other`, the second entry a move or copy names), and tries
// it again after each pause of HeldFilePauses for as long as it fails as a short-lived holder
// makes `service` fail and the waiter set waits; the waiter hears of an entry still held after
// the last pause. Failures that the seam holds for `service` come before the host is asked, and
// stand for a holder on every host. The last error is the last try's.
bool WhileHeld(FileService service, const WideString& path, const std::function<bool()>& operation,
               const WideString& other = {});

// WhileHeld for an operation on the host paths `path` and `other` (empty when there is none),
// whose Windows forms are made only once a try has failed.
bool WhileHeld(FileService service, const host::Path& path, const host::Path& other,
               const std::function<bool()>& operation);

}  // namespace win32::common
