// NameOutsideTheCodePage on Linux hosts: Latin-1's "é", a byte that does not decode as UTF-8.
#include "HostNames.h"

namespace testing_support {

std::filesystem::path NameOutsideTheCodePage() { return "caf\xE9.tar"; }

}  // namespace testing_support
