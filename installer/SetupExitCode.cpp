// The exit codes' meanings, as the log and the help text give them, and the codes as the host passes them on.
#include "SetupExitCode.h"

#include "vcl/ProgramStart.h"

const char* MeaningOf(SetupExitCode code)
{
    switch (code) {
    case SetupExitCode::Installed: return "installed";
    case SetupExitCode::NoArchives: return "no archives found beside the program; nothing changed";
    case SetupExitCode::TargetMissing: return "the target folder does not exist; nothing changed";
    case SetupExitCode::BackupIncomplete:
        return "the target was not ready (a file in use or in the way, the target folder could not be locked, or the "
               "setup's private folder blocked); nothing changed";
    case SetupExitCode::Unfinished:
        return "the installation stopped part-way and could not be undone; the target holds part of the old "
               "installation and part of the new one until the setup runs again";
    case SetupExitCode::BadSwitches: return "bad switches; nothing changed";
    case SetupExitCode::Cancelled: return "cancelled by the user";
    case SetupExitCode::PackRefused:
        return "the pack cannot be installed (an archive failed the checks, or tar the unpacking, before anything was "
               "changed); nothing changed";
    case SetupExitCode::NotInstalled: return "with /VERIFY: the pack is not in place in the target; nothing changed";
    case SetupExitCode::DiskFull: return "not enough space on the target's drive for the pack; nothing changed";
    case SetupExitCode::AnotherInstallation:
        return "another installation into the target folder is running; nothing changed, start the setup again later";
    }
    return "unknown";
}

const char* WhatToDoAfter(SetupExitCode code)
{
    switch (code) {
    case SetupExitCode::PackRefused: return "trying again will not help: the pack must be mended";
    case SetupExitCode::Unfinished: return "run the setup again once the entry the log names is free: it finishes or undoes the installation first";
    default: return "";
    }
}

int ExitCodeAsSeen(SetupExitCode code) { return vcl::ExitCodeAsSeen(static_cast<int>(code)); }
