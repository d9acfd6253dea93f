// An exclusive lock on a folder, held by one owner at a time across every process of the machine.
#pragma once

#include "base/WideString.h"

#include <memory>

namespace win32 {

// Held from LockFolderW until the lock is destroyed, or until the process ends,
// however it ends: a killed owner leaves nothing behind that keeps others out.
// A program that CreateProcessA starts while the lock is held holds it too,
// until that program has ended: it ends with its starter, and the lock is free
// only once nothing of the owner's can still write into the folder. Nothing is
// written into the folder.
class FolderLock {
public:
    class Hold;
    FolderLock();
    explicit FolderLock(std::unique_ptr<Hold> hold);
    FolderLock(FolderLock&&) noexcept;
    FolderLock& operator=(FolderLock&&) noexcept;
    ~FolderLock();

    bool Held() const { return hold_ != nullptr; }

private:
    std::unique_ptr<Hold> hold_;
};

// Locks the existing folder `path` for its caller. An empty lock when another
// lock on the same folder is held, in this process or another, whatever path
// it was taken by, or when the folder cannot be opened.
FolderLock LockFolderW(const WideString& path);

}  // namespace win32
