// ExecuteAndWait, the hidden command runner: a program started without a window, waited for while the windows live.
#pragma once

#include "win32/Win32Types.h"

#include <optional>
#include <string>

// Starts the program of `CommandLine` (8-bit, its path first) hidden, in the
// folder `WorkingFolder`, and returns its exit code once it has ended, handling
// the waiting window messages after each second of waiting. Returns nothing, at
// once, when it cannot start. An error that a message handler raises during the
// wait is swallowed, and the wait goes on until the program has ended.
std::optional<win32::DWORD> ExecuteAndWait(const std::string& CommandLine, const std::string& WorkingFolder);
