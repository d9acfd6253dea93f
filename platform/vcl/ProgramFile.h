// Where the running program's own file lies, in Windows form.
#pragma once

#include <string>

namespace vcl {

// The running program's file as a Windows path in 8-bit text ("D:\setup\tamborels-setup").
std::string ProgramFileName();

}  // namespace vcl
