// The shell's copy and move of files, folders and wildcard patterns into a folder, without any dialog.
#pragma once

#include "base/WideString.h"
#include "win32/Win32Types.h"

namespace win32 {

// The Win32 constants under names of our own: <windows.h> defines theirs as macros.
inline constexpr unsigned FoMove = 0x1;
inline constexpr unsigned FoCopy = 0x2;

inline constexpr unsigned FofSilent = 0x0004;
inline constexpr unsigned FofNoConfirmation = 0x0010;
inline constexpr unsigned FofNoConfirmMkdir = 0x0200;
inline constexpr unsigned FofNoErrorUi = 0x0400;

struct SHFILEOPSTRUCTW {
    unsigned wFunc = 0;
    // Lists of names, each ended by a NUL, the list by a second NUL.
    WideString pFrom;
    WideString pTo;
    unsigned fFlags = 0;
    bool fAnyOperationsAborted = false;
};

// Copies or moves every source of pFrom (a file, a folder, or a folder followed
// by a wildcard pattern, which stands for every entry it matches) into the
// folder pTo, which is created with its parents when missing. Every source is
// looked up first: when one names nothing, nothing is copied or moved and the
// result is non-zero; an empty list succeeds and changes nothing. A folder
// merges into an existing folder of its name; an existing file is replaced.
// Within one file system a move renames (a folder whose name is free in pTo
// moves in one rename); across file systems each file is copied and its source
// removed only once the copy is complete. Links are copied and moved as links,
// never followed. Nothing is asked and nothing is shown. Returns 0 only when
// every entry arrived; otherwise non-zero, with every file in its source or in
// pTo.
int SHFileOperationW(SHFILEOPSTRUCTW& operation);

}  // namespace win32
