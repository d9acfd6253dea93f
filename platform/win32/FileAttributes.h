// Reading and writing the Win32 attribute word of a file or folder.
#pragma once

#include "tnt/WideString.h"
#include "win32/Win32Types.h"

namespace win32 {

// The attribute word of `path`, or InvalidFileAttributes when it cannot be read.
// Folder from the entry's type; read-only when its owner may not write; hidden
// when its name begins with "." or the stored hidden bit is set; system and
// archive as stored; faNormal when no other bit is set. A link reads as
// faReparsePoint, with faDirectory when it leads to a folder, and is never followed.
DWORD GetFileAttributesW(const WideString& path);

// Writes the read-only, hidden, system and archive bits of `attributes`; every
// other bit is ignored, as Win32 ignores it. Clearing read-only gives the owner
// the right to write; setting it takes every write right away. Fails for a
// missing path, and where a hidden, system or archive bit must be stored on a
// file system that keeps no extended attributes.
bool SetFileAttributesW(const WideString& path, DWORD attributes);

}  // namespace win32
