// Deleting, copying and moving single files by the Win32 rules.
#pragma once

#include "base/WideString.h"
#include "win32/Win32Types.h"

namespace win32 {

// Deletes one file, or one link that does not lead to a folder. Fails on a
// read-only file, a folder and a missing name.
bool DeleteFileW(const WideString& path);

// Copies the file `from` (a link is followed) to `to`, with its attribute bits,
// mode and last-write time. With `failIfExists`, fails when `to` exists;
// otherwise replaces it, but fails when `to` is read-only or hidden or is a
// folder. The copy appears under `to` only once it is complete: a failed copy
// leaves no partial file and an old `to` as it was.
bool CopyFileW(const WideString& from, const WideString& to, bool failIfExists);

// Moves or renames a file, folder or link. Fails when `to` exists, even for an
// instant between a test and the move; a name moved onto itself succeeds. Across file systems a file is copied and
// then removed; a folder fails.
bool MoveFileW(const WideString& from, const WideString& to);

// MOVEFILE_REPLACE_EXISTING, under a name of our own: <windows.h> defines it as a macro.
inline constexpr DWORD MovefileReplaceExisting = 0x1;

// MoveFileW, or with MovefileReplaceExisting a move that replaces an existing
// file `to` in one step (one rename), so that `to` names either the old file or
// the new one at every instant; a folder replaces a file as well, `to` naming the
// file or the folder at every instant. Fails when `to` is a folder or read-only.
bool MoveFileExW(const WideString& from, const WideString& to, DWORD flags);

}  // namespace win32
