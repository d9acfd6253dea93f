// The system's message of a Win32 error code on Linux hosts: there is none.
#include "win32/common/HostErrorText.h"

namespace win32::host {

// Linux words errno values, not Win32 codes: strerror's text of whatever errno led to a code would
// describe another failure than the code does, so a code outside the shared table has no words here.
std::optional<std::string> SystemMessageOf(DWORD) { return std::nullopt; }

}  // namespace win32::host
