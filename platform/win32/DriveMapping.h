// Where Windows paths live on the host, and how a host path reads in Windows form.
#pragma once

#include "base/WideString.h"

#include <optional>
#include <string>

namespace win32 {

// The host path that a Windows path names, as the file services resolve it:
// "X:\..." under the root of drive X, "\..." under the root of the current
// folder's drive, anything else relative to the current folder; "." and ".."
// are resolved in the text, never above the root. Empty for a path that
// Windows would reject: empty, UNC ("\\server\share"), or holding a character
// that no Windows name may hold.
std::optional<std::string> WindowsPathToHost(const WideString& path);

// The Windows form of a host path: under the drive whose root is the longest
// prefix of the path, else under Z:.
WideString HostPathToWindows(const std::string& hostPath);

// The Windows form of a host path where it names that path again; none where no drive's folder holds
// the path (with Z: mapped to a folder of its own, a path outside every drive), whose Windows form
// would name another entry.
std::optional<WideString> WindowsPathNaming(const std::string& hostPath);

// The host folder that stands for drive `letter` (A to Z, either case).
std::string DriveRoot(char letter);

}  // namespace win32
