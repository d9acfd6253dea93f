// Windows hosts: the folder locks this process holds, for the programs it starts to hold with it.
#pragma once

#include <windows.h>

namespace win32::windows {

// Gives the process `process` (started suspended, not yet run) a handle of its own to the mutex of
// every folder lock held now. A mutex's name lives while any handle to it does: the lock stays
// taken until that process has ended too, whenever we let go of ours. False, with the last error
// set, when one could not be given.
bool HandHeldFolderLocksTo(HANDLE process);

}  // namespace win32::windows
