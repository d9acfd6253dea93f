// An entry that a file operation could not move, and why, told in words for the user.
#pragma once

#include "base/WideString.h"
#include "win32/Win32Types.h"

#include <string>

struct EntryFailure {
    WideString path;          // the entry whose operation failed, in Windows form
    win32::DWORD error = 0;   // the Win32 error it failed with
};

// One line for a message: the entry, what happened to it, and, where it is plain, what to do:
// "D:\Tamborels\cover.jpg is in use by another program (Photo Designer). Close that program, then
// start the setup again." for a holder's error, with the programs that hold it where the system
// can name them, the system's words for any other.
std::string Described(const EntryFailure& failure);
