// Files held for a moment by another program (a virus scanner, the search indexer, a thumbnail maker), waited out.
#pragma once

#include "base/WideString.h"
#include "win32/Win32Types.h"

namespace win32 {

// The pauses between the tries of an operation that a short-lived holder made fail, in
// milliseconds: seven more tries over about ten seconds, closer together at first, as most
// holders let go within a second.
inline constexpr DWORD HeldFilePauses[] = {250, 500, 1000, 1500, 2000, 2250, 2500};

// What waits between the tries: the setup logs each one and keeps its windows served.
class HeldFileWaiter {
public:
    virtual ~HeldFileWaiter();
    // An operation on `path` failed with `error`, as a short-lived holder makes it fail; it is
    // tried again once this returns, which should be after about `pauseMs`.
    virtual void WaitBeforeRetry(const WideString& path, DWORD error, DWORD pauseMs) = 0;
};

// From now on, each service of this layer that moves, copies, removes or opens a file or folder
// (the shell's copy and move among them) waits out a failure that a short-lived holder causes
// through `waiter`, before it fails as Win32 would: a sharing or lock violation, a deletion still
// pending, access denied on an entry that is not read-only, a folder not empty yet when it is
// removed. Null: every service fails at once, as Win32's do. Returns the waiter set before.
HeldFileWaiter* SetHeldFileWaiter(HeldFileWaiter* waiter);

}  // namespace win32
