// The processes of this machine (under Wine, of its prefix) by their program's name, to show that none is left behind.
#pragma once

#include <string>

namespace testing_support {

// How many processes run the program whose file is named `name` ("tar.exe" on Windows hosts; on
// Linux the name the kernel keeps, its first 15 bytes).
int ProcessesNamed(const std::string& name);

}  // namespace testing_support
