// Where the install log may not lie: among what the installation itself moves or removes.
#pragma once

#include <string>

// Why the log file `log` (8-bit, as /LOG names it) lies where an installation into `target`
// (8-bit, ending in "\") would move or remove it while it is written: a JPEG file directly in
// the target, anything in the target's "Masks" folder or in the setup's unpacking folder there.
// Each folder is compared by what it is, not by how it is spelt, so a log reached through a
// link or in other letters is found too. Empty when the log may lie where it does.
std::string LogPlacementProblem(const std::string& log, const std::string& target);
