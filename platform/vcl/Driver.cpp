// The driver contract's out-of-line destructors.
#include "vcl/Driver.h"

namespace vcl {

ControlPeer::~ControlPeer() = default;
BoxPeer::~BoxPeer() = default;
Driver::~Driver() = default;

}  // namespace vcl
