// Upper case of UTF-16 text as Windows compares names without regard to case.
#pragma once

#include "base/WideString.h"

namespace win32 {

// The upper case of one code unit, as CharUpperBuffW gives it, for the scripts
// that names commonly use: Latin (ASCII, Latin-1, Latin Extended-A), Greek and Cyrillic.
char16_t UpperCaseUnit(char16_t unit);

}  // namespace win32
