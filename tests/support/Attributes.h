// Attribute words as the contract tests compare them: without the archive bit, which Windows sets on
// every file that changed (Wine on every file) and Linux only where it was stored.
#pragma once

#include "win32/Win32Types.h"

namespace testing_support {

// `attributes` without faArchive and faNormal: 0 for a plain file on every host.
inline win32::DWORD BesideArchive(win32::DWORD attributes)
{
    return attributes & ~(win32::faArchive | win32::faNormal);
}

}  // namespace testing_support
