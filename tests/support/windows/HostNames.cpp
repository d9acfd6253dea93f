// NameOutsideTheCodePage on Windows hosts: a lone high surrogate, which NTFS keeps and no UTF-8 holds.
#include "HostNames.h"

namespace testing_support {

std::filesystem::path NameOutsideTheCodePage() { return std::wstring(L"caf\xD800.tar"); }

}  // namespace testing_support
