// How the program was started and how it ends: the words after its name, whether it speaks through a
// console, and what its starter reads of its exit code.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vcl {

// The words of the program's command line after its own name, in 8-bit text, as
// ParamStr(1) to ParamStr(ParamCount) give them. On Linux they are the words the program
// was given; a Windows command line is split by SplitParameters.
std::vector<std::string> ProgramArguments();

// The words of a Windows command line as ParamStr reads them: blanks and control characters
// part them, a double quote opens or closes a quoted run and is dropped, and a backslash is a
// plain character. So "/DIR=D:\My Folder\" is the one word /DIR=D:\My Folder\, where the
// rules of CommandLineToArgvW would take its last quote as a literal one and run on.
std::vector<std::string> SplitParameters(std::string_view commandLine);

// Whether what the program prints on standard output reaches whoever started it, as a
// console program's does. A windowed Windows program has no console: it says it in a box.
bool IsConsole();

// What whoever started the program reads when it ends with `code`: the whole code on Windows,
// whose exit codes have 32 bits; on Linux only its low 8 bits, so 1618 reads as 82.
int ExitCodeAsSeen(int code);

}  // namespace vcl
