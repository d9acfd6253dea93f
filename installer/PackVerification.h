// /VERIFY: whether the pack beside the program is in place in a target, found without changing anything.
#pragma once

#include "SetupExitCode.h"

#include <string>

class TWinControl;

// What /VERIFY found: how the run ends, and the one line it prints on standard output (empty when
// it could not tell, and the report says why).
struct PackVerdict {
    SetupExitCode code;
    std::string line;
};

// Reads each archive of `setupFolder` (8-bit, ending in "\") as the pre-flight does and compares
// what the layout would place (`libraryTarget`: the designs alone) with `target` (8-bit, ending
// in "\"), member by member in the order the archives install, a later archive's member in place
// of an earlier one's: each file there with the pack's size and the pack's bytes, each folder a
// folder, each hard link the same bytes as the member it names. A symbolic link is not compared:
// a host may place it as a link or not at all. Nothing is written, locked or moved, and the files
// are read without touching their access times where the host allows (win32::OpenFileContent).
// Installed (0) with "installed: <pack> ..." when everything matches; NotInstalled with
// "not installed: <first difference>" otherwise; the codes of an installation, with the reason
// in the report, for a target that does not exist, no archives, or an archive that could never
// install.
PackVerdict VerifyPack(const std::string& target, bool libraryTarget, const std::string& setupFolder,
                       TWinControl* owner);
