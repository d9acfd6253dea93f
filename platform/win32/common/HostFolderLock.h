// A folder's lock as each host holds it, and the locks held now, which the host hands on to the programs it starts.
#pragma once

#include "base/WideString.h"

#include <functional>
#include <optional>
#include <utility>

namespace win32::host {

// What holds a folder's lock: the locked folder's descriptor on Linux, the named mutex's handle on Windows.
#if defined(_WIN32)
using FolderLockHandle = void*;
#else
using FolderLockHandle = int;
#endif

// A folder's lock as the host holds it, let go when it goes.
class LockedFolder {
public:
    explicit LockedFolder(FolderLockHandle handle) : handle_(handle) {}
    LockedFolder(LockedFolder&& other) noexcept : handle_(std::exchange(other.handle_, std::nullopt)) {}
    LockedFolder& operator=(LockedFolder&&) = delete;
    LockedFolder(const LockedFolder&) = delete;
    LockedFolder& operator=(const LockedFolder&) = delete;
    ~LockedFolder();

    FolderLockHandle Handle() const { return *handle_; }

private:
    std::optional<FolderLockHandle> handle_;
};

// Takes the lock of the existing folder `path` (LockFolderW's); none, with the last error set, when
// another holds it or the folder cannot be opened.
std::optional<LockedFolder> LockFolderOnce(const WideString& path);

}  // namespace win32::host

namespace win32::common {

// Calls `hand` with the handle of each folder lock held now, until one call gives false, which
// this returns. Under the list's mutex: no lock goes, and no other open takes its number, meanwhile.
bool HandEachHeldFolderLock(const std::function<bool(host::FolderLockHandle)>& hand);

}  // namespace win32::common
