// Upper case of UTF-16 text as Windows compares names without regard to case.
#pragma once

#include "base/WideString.h"

namespace win32 {

// The upper case of one code unit, as NTFS compares names: Unicode's simple upper-case mapping,
// unit by unit, over the whole Basic Multilingual Plane. A surrogate, and a unit without a
// mapping, stay as they are. Two names are the same name where their units' upper cases are.
// Windows hosts give the system's own file-system upper case; Linux hosts a table the build
// makes from Unicode's data.
char16_t UpperCaseUnit(char16_t unit);

}  // namespace win32
