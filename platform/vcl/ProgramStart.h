// How the program was started: the words after its name, and whether it speaks through a console.
#pragma once

#include <string>
#include <vector>

namespace vcl {

// The words of the program's command line after its own name, in 8-bit text, as
// ParamStr(1) to ParamStr(ParamCount) give them. A Windows command line is split by the
// rules of CommandLineToArgvW, so /DIR="C:\My Folder" is the one word /DIR=C:\My Folder.
std::vector<std::string> ProgramArguments();

// Whether what the program prints on standard output reaches whoever started it, as a
// console program's does. A windowed Windows program has no console: it says it in a box.
bool IsConsole();

}  // namespace vcl
