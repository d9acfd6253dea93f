// What the POSIX file services learn of one host entry: its status and its Win32 attribute word.
#pragma once

#include "win32/Win32Types.h"

#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>

namespace win32::posix {

// The entry's own status: a link is described, not followed, also when the path
// ends in "/"; a file named with a final "/" is not found.
std::optional<struct stat> LinkStatus(const std::string& hostPath);

// The bits kept in the extended attribute user.DOSATTRIB (hidden, system, archive),
// 0 when none are kept.
DWORD StoredAttributes(const std::string& hostPath);

// Stores `bits` (hidden, system, archive) in user.DOSATTRIB, or removes the record when
// `bits` is 0. False when the file system keeps no extended attributes for this entry.
bool StoreAttributes(const std::string& hostPath, DWORD bits);

// The attribute word of the entry at `hostPath` whose status is `status` and whose
// Windows name is `name` (which decides the hidden bit of a dot name other than "." and "..").
// Whether AttributesOf reads the bits stored beside the entry, or leaves them out.
enum class Stored { Read, LeftOut };
DWORD AttributesOf(const std::string& hostPath, const struct stat& status, std::string_view name,
                   Stored stored = Stored::Read);

bool IsReadOnly(const struct stat& status);

}  // namespace win32::posix
