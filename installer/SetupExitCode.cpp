// The exit codes' meanings, as the log and the help text give them, and the codes as the host passes them on.
#include "SetupExitCode.h"

#include "vcl/ProgramStart.h"

const char* MeaningOf(SetupExitCode code)
{
    switch (code) {
    case SetupExitCode::Installed: return "installed";
    case SetupExitCode::NoArchives: return "no archives found beside the program; nothing changed";
    case SetupExitCode::TargetMissing:
        return "the target folder does not exist, or names none (empty, or a drive's root); nothing changed";
    case SetupExitCode::BackupIncomplete:
        return "the target was not ready, or the run stopped before it changed anything (a file the run moves held "
               "by another program, an earlier receipt that cannot go, a folder or file of yours where the pack "
               "places the other kind, the target folder not lockable, readable or too deep, the setup's private "
               "folder blocked, a journal it cannot follow or write, a step that failed and was undone, or an "
               "error); nothing changed";
    case SetupExitCode::Unfinished:
        return "an installation stopped at a step and could not be undone: this run's, or one that a run cut short "
               "left and this run could not finish or undo; the target holds neither the old installation nor the "
               "new one whole until the setup runs again";
    case SetupExitCode::StartRefused:
        return "the start was refused: a switch the setup does not understand, an install log it cannot or may not "
               "write (one among what the run moves or places), or windows where no one can see them; nothing "
               "changed";
    case SetupExitCode::Cancelled:
        return "cancelled by the user (\"Exit Installation?\" answered Yes; an installation already under way goes "
               "on to its end, as the log tells), or the system ended the setup before it installed";
    case SetupExitCode::PackRefused:
        return "the pack cannot be installed (the archives beside the program could not be read to their end, or an "
               "archive failed the checks, or could not be copied or unpacked in the "
               "setup's private folder, before anything was changed); nothing changed";
    case SetupExitCode::NotInstalled: return "with /VERIFY: the pack is not in place in the target; nothing changed";
    case SetupExitCode::DiskFull:
        return "not enough space, or room for more files, on the target's drive for the pack; nothing changed";
    case SetupExitCode::AnotherInstallation:
        return "another installation into the target folder is running; nothing changed, start the setup again later";
    }
    return "unknown";
}

const char* WhatToDoAfter(SetupExitCode code)
{
    switch (code) {
    case SetupExitCode::PackRefused:
        return "where the log names a fault of the archive, trying again will not help: the pack must be mended";
    case SetupExitCode::Unfinished: return "run the setup again once the entry the log names is free: it finishes or undoes the installation first";
    default: return "";
    }
}

int ExitCodeAsSeen(SetupExitCode code) { return vcl::ExitCodeAsSeen(static_cast<int>(code)); }
