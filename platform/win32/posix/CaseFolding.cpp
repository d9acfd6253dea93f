// UpperCaseUnit on Linux hosts: the table the build makes from UnicodeData.txt, as NTFS's upcase table holds it.
#include "win32/CaseFolding.h"

#include "win32/common/UnicodeUpperCase.h"

namespace win32 {

char16_t UpperCaseUnit(char16_t unit) { return common::UnicodeUpperCase(unit); }

}  // namespace win32
