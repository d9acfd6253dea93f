// The numbered variants of a file name that UniqueFileName tries: "<folder>\<name>_001<extension>", and on.
#pragma once

#include "base/WideString.h"

// `FileName` with "_" and `Counter` (at least three digits) between its name and its
// extension: C:\Out\a.b.c with 1 gives C:\Out\a.b_001.c, with 1000 C:\Out\a.b_1000.c.
WideString NumberedFileName(const WideString& FileName, long Counter);
