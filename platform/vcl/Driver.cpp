// The driver contract's out-of-line parts.
#include "vcl/Driver.h"

#include "vcl/ProgramFile.h"

namespace vcl {

ControlPeer::~ControlPeer() = default;
BoxPeer::~BoxPeer() = default;
Driver::~Driver() = default;

std::string Driver::ProgramFileName() { return vcl::ProgramFileName(); }

}  // namespace vcl
