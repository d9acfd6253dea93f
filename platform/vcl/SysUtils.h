// The 8-bit folder-existence test of SysUtils.
#pragma once

#include <string>

// Whether `Directory` (a Windows path in the ANSI code page, with or without a
// trailing "\") names an existing folder.
bool DirectoryExists(const std::string& Directory);
