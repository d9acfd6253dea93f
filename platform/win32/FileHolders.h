// The programs that hold a file open, by name, for the messages that say why a file cannot be moved.
#pragma once

#include "base/WideString.h"

#include <string>
#include <vector>

namespace win32 {

// The names of the programs other than this one that hold the file `path` open (a link followed
// to the file it leads to), each name once, in the order of its bytes, as 8-bit text in the ANSI
// code page: on Windows the name the Restart Manager gives the program (its strAppName), else its
// program file's name ("PhotoDesigner.exe"); on Linux the process's name (/proc/<pid>/comm, at
// most 15 bytes). A program that holds the file only through a mapping of it, with no handle or
// descriptor open on it, may go unnamed.
//
// Empty when nobody can be named: when nobody else holds the file, and when the system cannot tell.
// The last error is then ErrorSuccess where the system was asked, and says why otherwise (the path's
// error for a missing file). The file is never opened or changed.
std::vector<std::string> ProgramsHolding(const WideString& path);

}  // namespace win32
