// The switches of an unattended run, read from the program's command line, and the help that lists them.
#pragma once

#include <optional>
#include <string>
#include <vector>

enum class SetupMode {
    Attended,    // the main window, and a box for every message
    Silent,      // only the progress window; the run starts at once and no box waits
    VerySilent,  // no window at all
};

struct SetupSwitches {
    SetupMode mode = SetupMode::Attended;
    std::optional<std::string> folder;   // /DIR: the target folder, in place of the one found
    std::optional<std::string> logFile;  // /LOG="file": the install log
    bool logInTempFolder = false;        // a bare /LOG: a new log in the user's temporary folder
    bool help = false;                   // /? or /HELP
    bool verify = false;                 // /VERIFY: whether the pack is in place, nothing installed
};

struct ReadSwitches {
    // What could be read, also when `problem` says that something could not: a silent run
    // with a misspelt switch is still silent, and its log still wanted.
    SetupSwitches switches;
    // Empty when every word was understood; otherwise what was wrong and what to do.
    std::string problem;
};

// Reads `words` by the conventions of Windows installers: each word a switch beginning
// with "/" or "-", its name in any case, a value after "=" (quotes around it dropped).
// /VERYSILENT wins over /SILENT; a switch given twice counts as given last. The switches
// that deployment tools pass to every setup of this kind are accepted where they ask for
// what this setup does anyway.
ReadSwitches ReadSetupSwitches(const std::vector<std::string>& words);

// The switches and the exit codes, as /? shows them.
std::string SetupHelpText();
