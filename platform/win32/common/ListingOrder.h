// The order in which NTFS lists a folder's names, given to the listings of hosts whose folders list theirs otherwise.
#pragma once

#include "win32/common/HostFiles.h"

#include <vector>

namespace win32::common {

// Puts `entries` in the order an NTFS folder lists them: by the upper case (UpperCaseUnit) of each
// name's Windows form (WindowsNameOf), compared as ordinal UTF-16 units, a name before every longer
// one that it begins. Names alike in upper case (case twins, which a Linux folder may hold) follow
// by their own units, upper case first ("A" before "a"); a host name that is not UTF-8 sorts by the
// lone surrogates U+DC80 + byte that stand for its bytes. Two host names never have one Windows
// form, so one folder lists alike whatever order its file system keeps.
void PutInListingOrder(std::vector<host::ListedEntry>& entries);

}  // namespace win32::common
