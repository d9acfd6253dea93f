// The names of the programs that the Restart Manager tells of, on Windows hosts (kept in FileHolders.cpp).
#pragma once

#include <windows.h>

#include <restartmanager.h>

#include <string>
#include <vector>

namespace win32::windows {

// The programs of `processes` other than this one, each named once: as the Restart Manager names it
// (strAppName), else by its program file's name while it is still the process that the Restart
// Manager saw (a process started later may have its id). In the order of the names' bytes, in the
// ANSI code page; a program that can be named neither way is left out.
std::vector<std::string> HolderNames(const std::vector<RM_PROCESS_INFO>& processes);

}  // namespace win32::windows
