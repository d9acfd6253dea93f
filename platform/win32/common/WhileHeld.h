// The retries that wait out a short-lived holder, shared by every host's file services and the shell's walk.
#pragma once

#include "base/WideString.h"
#include "win32/FaultSeam.h"
#include "win32/common/HostFiles.h"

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

// The failure that the seam holds for the next call of `service`, or ErrorSuccess: for a
// service that fails at once, without waiting for any holder.
DWORD PlantedFailure(FileService service);

}  // namespace win32::common
