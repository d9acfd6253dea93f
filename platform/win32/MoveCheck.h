// Whether a program that holds a file, folder or link would make a move of it fail now.
#pragma once

#include "base/WideString.h"

namespace win32 {

// Whether the entry `path` (a file, a folder, or a link itself, never what it leads to) could be
// renamed now as far as the programs that hold it go: opens it for deletion, sharing every access,
// and closes it at once, as CreateFileW(DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
// OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT) and CloseHandle would.
// False with ErrorSharingViolation while another program holds it without sharing deletion, which
// is why MoveFileExW would fail; false with the path's error (file or path not found) for a missing
// entry, and with the error the open met for any other refusal. A holder that lets go within the
// schedule of HeldFiles.h is waited out, as by every file service. Nothing is changed.
//
// A folder is tried alone, not the entries in it. Windows also refuses to rename a folder that holds
// a file or folder opened so, so a caller that will move a folder tries every entry inside as well.
// Linux lets a holder's file be renamed, so there every entry that exists can be moved now.
bool CanMoveNow(const WideString& path);

}  // namespace win32
