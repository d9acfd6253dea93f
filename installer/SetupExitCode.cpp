// The exit codes' meanings, as the log and the help text give them, and the codes as the host passes them on.
#include "SetupExitCode.h"

#include "vcl/ProgramStart.h"

// Puts an ending into words and into the number that the host passes on. SetupReport::Finish
// writes the code and its meaning as the log's last line, and SetupHelpText lists the same
// meanings, so a phrase changed here changes in both. The texts are string literals: nobody frees
// them, and they stay valid for the whole run.
const char* MeaningOf(SetupExitCode code)
{
    switch (code) {
    case SetupExitCode::Installed: return "installed";
    case SetupExitCode::NoArchives: return "no archives found beside the program; nothing changed";
    case SetupExitCode::TargetMissing: return "the target folder does not exist; nothing changed";
    case SetupExitCode::BackupIncomplete: return "the target was not ready (old content not backed up, the target folder could not be locked, or the unpacking folder blocked); nothing installed";
    case SetupExitCode::ArchivesFailed: return "some archives could not be installed; the others were";
    case SetupExitCode::BadSwitches: return "bad switches; nothing changed";
    case SetupExitCode::Cancelled: return "cancelled by the user";
    case SetupExitCode::PackRefused:
        return "the pack cannot be installed (an archive failed the checks before anything was touched); nothing "
               "changed";
    case SetupExitCode::NotInstalled: return "with /VERIFY: the pack is not in place in the target; nothing changed";
    case SetupExitCode::DiskFull: return "not enough space on the target's drive for the pack; nothing changed";
    case SetupExitCode::AnotherInstallation:
        return "another installation into the target folder is running; nothing changed, start the setup again later";
    }
    // Reached by a value that has no case above, such as one cast from a number. With no default
    // label, a compiler can warn of an enumerator left out.
    return "unknown";
}

const char* WhatToDoAfter(SetupExitCode code)
{
    // Empty, not null: SetupHelpText makes a std::string of it before testing it.
    return code == SetupExitCode::PackRefused ? "trying again will not help: the pack must be mended" : "";
}

int ExitCodeAsSeen(SetupExitCode code) { return vcl::ExitCodeAsSeen(static_cast<int>(code)); }
