// Files held for a moment by another program (a virus scanner, the search indexer, a thumbnail maker), waited out.
#pragma once

#include "base/WideString.h"
#include "win32/Win32Types.h"

namespace win32 {

// The pauses between the tries of an operation that a short-lived holder made fail, in
// milliseconds: seven more tries over about ten seconds, closer together at first, as most
// holders let go within a second.
inline constexpr DWORD HeldFilePauses[] = {250, 500, 1000, 1500, 2000, 2250, 2500};

// What waits between the tries: the setup logs each one, keeps its windows served, and decides how
// long it waits in all.
class HeldFileWaiter {
public:
    virtual ~HeldFileWaiter();
    // An operation on `path` failed with `error`, as a short-lived holder makes it fail. True after
    // about `pauseMs`, and the operation is tried again; false at once where no more waiting is worth
    // it, and the operation fails with `error` without another try.
    virtual bool WaitBeforeRetry(const WideString& path, DWORD error, DWORD pauseMs) = 0;
    // The try after the last pause of HeldFilePauses failed too, with `error`: `path` is held for
    // longer than any holder that lets go, and the operation fails.
    virtual void StillHeld(const WideString& path, DWORD error) = 0;
};

// From now on, each service of this layer that moves, copies, removes or opens a file or folder
// (the shell's copy and move, and the archive reader, among them) waits out a failure that a
// short-lived holder causes through `waiter`, before it fails as Win32 would: a sharing or lock
// violation, a deletion still pending, a folder not empty yet when it is removed, and access denied
// on an entry that is not read-only where holders deny access (Windows; Linux has no mandatory
// locks, so its refusals are permissions that no wait lifts). Null: every service fails at once,
// as Win32's do. Returns the waiter set before.
HeldFileWaiter* SetHeldFileWaiter(HeldFileWaiter* waiter);

// The file services wait through `waiter` while this lives (null: they fail at once), and through
// the waiter set before it again once it goes.
class HeldFileWaiterScope {
public:
    explicit HeldFileWaiterScope(HeldFileWaiter* waiter) : previous_(SetHeldFileWaiter(waiter)) {}
    ~HeldFileWaiterScope() { SetHeldFileWaiter(previous_); }
    HeldFileWaiterScope(const HeldFileWaiterScope&) = delete;
    HeldFileWaiterScope& operator=(const HeldFileWaiterScope&) = delete;

private:
    HeldFileWaiter* previous_;
};

}  // namespace win32
