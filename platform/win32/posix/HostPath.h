// Host-side path helpers shared by the POSIX file services: names in both forms, joins.
#pragma once

#include "base/WideString.h"

#include <optional>
#include <string>
#include <string_view>

namespace win32::posix {

// One name of a folder entry, host bytes to Windows text and back. Characters
// that a Windows name cannot hold (control characters and \ : * ? " < > |) are
// carried as U+F000 + the character, as WSL does; a host name that holds such
// a stand-in itself keeps it as escaped bytes. So every host name has a Windows
// form that names it again.
WideString HostNameToWide(std::string_view name);
// Appends the host bytes of a Windows name to `out`; false (with `out` partly
// written) when no host name stands for it.
bool AppendHostName(std::string& out, std::u16string_view name);

// `folder` + "/" + `name`, without doubling a "/" that ends `folder`.
std::string JoinHostPath(std::string_view folder, std::string_view name);

// The last name of a host path ("" for "/").
std::string_view HostBaseName(std::string_view path);

// The folder part of a host path, without its final "/" ("/" for a top-level name).
std::string HostParentPath(std::string_view path);

}  // namespace win32::posix
