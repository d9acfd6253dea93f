// The start check as the host makes it, with nothing but its own calls: the shared layer gives it the
// tests' seam (common/StartCheck.cpp).
#pragma once

#include <string>

namespace win32::host {

// ProgramWouldStart's one look at the program, as Process.h says it: false with the last error set
// when the host would refuse the start.
bool ProgramWouldStartOnce(const std::string& commandLine, const std::string& currentDirectory);

}  // namespace win32::host
