// Reading and writing the Win32 attribute word of a file or folder.
#pragma once

#include "base/WideString.h"
#include "win32/Win32Types.h"

namespace win32 {

// The attribute word of `path`, or InvalidFileAttributes (with the last error set)
// when it cannot be read: folder, read-only, hidden, system and archive as the
// entry has them, faNormal when no other bit is set. A link reads as
// faReparsePoint, with faDirectory when it leads to a folder, and is never followed.
DWORD GetFileAttributesW(const WideString& path);

// Writes the read-only, hidden, system and archive bits of `attributes`; every
// other bit is ignored, as Win32 ignores it. A link keeps no bits of its own:
// asking it to take one fails. Fails for a missing path, and where the volume
// cannot keep a bit.
bool SetFileAttributesW(const WideString& path, DWORD attributes);

}  // namespace win32
