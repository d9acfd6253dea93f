// Creating and removing folders by the Win32 rules.
#pragma once

#include "base/WideString.h"

namespace win32 {

// Creates one folder; its parent must exist. Fails when the name exists.
bool CreateDirectoryW(const WideString& path);

// Creates the folder with every missing parent. True when the folder exists at
// the end, also when it existed before; false when a part of the path is a file
// or cannot be created.
bool CreateDirectoryTreeW(const WideString& path);

// Removes an empty folder, or a link (without touching what it leads to). Fails
// on a read-only folder, a folder with entries, a file and a missing name.
bool RemoveDirectoryW(const WideString& path);

}  // namespace win32
