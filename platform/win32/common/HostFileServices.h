// One try of each file service as the host makes it, with nothing but its own calls: the shared layer
// names the services and gives each its retries and the tests' seam (common/DeleteFile.cpp and beside).
#pragma once

#include "base/WideString.h"

#include <optional>

namespace win32::host {

// Each of these tries once and fails, with the last error set, as the service it stands for fails.
bool CopyFileOnce(const WideString& from, const WideString& to, bool failIfExists);  // CopyFileW
bool DeleteFileOnce(const WideString& path);                                         // DeleteFileW
bool MoveFileOnce(const WideString& from, const WideString& to);                     // MoveFileW
bool ReplaceFileOnce(const WideString& from, const WideString& to);  // MoveFileExW, replacing
bool RemoveFolderOnce(const WideString& path);                       // RemoveDirectoryW
bool OpenExclusivelyOnce(const WideString& path);                    // CanOpenExclusively
bool CheckMoveOnce(const WideString& path);                          // CanMoveNow

}  // namespace win32::host
