// The installation of a pack into a target folder, apart from the windows that start it.
#pragma once

#include "SetupExitCode.h"

#include <string>

class TWinControl;

// The setup's own folder, where its archives and bin\tar lie: the program's path `programPath`
// (8-bit) up to and including its last "\" or ":".
std::string SetupFolderOf(const std::string& programPath);

// Installs the archives of `setupFolder` (8-bit, ending in "\") into `target` (8-bit, ending in
// "\", as the edit box gives it): the whole content, or the designs alone when `libraryTarget`.
// Every step goes to the setup's report; the list of archives belongs to `owner`. Returns how the
// run ended; `ifInterrupted` tells, at each step, how an error that escapes it ends the run: 3 while
// nothing has changed or all was undone, 4 where the undo that the error met stopped at a step, 0 once
// the pack is in place.
SetupExitCode InstallPack(const std::string& target, bool libraryTarget, const std::string& setupFolder,
                          TWinControl* owner, SetupExitCode& ifInterrupted);
