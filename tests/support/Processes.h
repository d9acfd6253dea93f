// This test program's own child processes by their program's name, to show that none is left behind.
// Only children count: other tests that run beside this one start the same programs.
#pragma once

#include <string>

namespace testing_support {

// How many processes started by this one run the program whose file is named `name` ("tar.exe" on
// Windows hosts; on Linux the name the kernel keeps, its first 15 bytes).
int ChildProcessesNamed(const std::string& name);

}  // namespace testing_support
