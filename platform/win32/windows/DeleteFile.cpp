// DeleteFileW on Windows hosts: the system's own, which refuses read-only files, folders and links to folders.
#include "win32/FileOperations.h"

#include "win32/common/WhileHeld.h"
#include "win32/windows/WinEntry.h"
#include "win32/windows/WinErrors.h"
#include "win32/windows/WinText.h"

namespace win32 {

namespace {

bool DeleteFileOnce(const WideString& path)
{
    if (path.empty()) return windows::FailWith(ERROR_PATH_NOT_FOUND);
    return ::DeleteFileW(windows::ApiPath(windows::ApiText(path)).c_str()) != FALSE;
}

}  // namespace

bool DeleteFileW(const WideString& path)
{
    return common::WhileHeld(FileService::Delete, path, [&] { return DeleteFileOnce(path); });
}

}  // namespace win32
