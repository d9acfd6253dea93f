// A seam for tests: the next calls of one file service fail with a Win32 error of the test's choice.
#pragma once

#include "win32/Win32Types.h"

namespace win32 {

// The services whose calls the seam can make fail, each at the host primitive that does the work.
enum class FileService {
    Move,          // MoveFileW, MoveFileExW, and the shell's renames and moves
    Copy,          // CopyFileW, and the shell's copies
    Delete,        // DeleteFileW
    RemoveFolder,  // RemoveDirectoryW, and the shell's removal of a moved folder
    OpenExclusive, // CanOpenExclusively
    LockFolder,    // LockFolderW, which is never retried
};

// The next `count` calls of `service` fail with `error` before they reach the host, as if a
// holder had made them fail; a count of 0 ends what is left of an earlier one.
void FailNextCalls(FileService service, int count, DWORD error);

}  // namespace win32
