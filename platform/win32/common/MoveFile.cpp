// MoveFileW and MoveFileExW on every host: the host's one try, with a holder waited out and the tests' seam before it.
#include "win32/FileOperations.h"

#include "win32/common/HostFileServices.h"
#include "win32/common/WhileHeld.h"

namespace win32 {

bool MoveFileW(const WideString& from, const WideString& to)
{
    return common::WhileHeld(FileService::Move, from, [&] { return host::MoveFileOnce(from, to); }, to);
}

bool MoveFileExW(const WideString& from, const WideString& to, DWORD flags)
{
    if ((flags & MovefileReplaceExisting) == 0) return MoveFileW(from, to);
    return common::WhileHeld(FileService::Move, from, [&] { return host::ReplaceFileOnce(from, to); }, to);
}

}  // namespace win32
