// One fuzzed installation on fresh drives: written out, run unattended in-process, and held to the invariants of every run.
#pragma once

#include "InstallationCase.h"

#include <string>

namespace installation_fuzzing {

// Writes the case on fresh drives D: (the targets), S: (the setup folder) and T: (the temporary
// folder), runs the setup with /VERYSILENT and the case's /LOG, the case's failure planted, and checks:
// nothing of the user's is lost; nothing changes outside the target and its backup folder but the
// log; 0 only with the pack in place exactly, any other ending with drive D: as it was (4, which a
// planted failure may cause, only until the next run, which finishes or undoes it). The drives go
// with the call.
struct CheckedRun {
    int ending = -1;     // the last run's exit code
    std::string broken;  // "" when every invariant held, else what broke, with the runs' log
};
CheckedRun RunAndCheck(const InstallationCase& installation);

}  // namespace installation_fuzzing
