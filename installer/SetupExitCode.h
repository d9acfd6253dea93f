// What the setup's exit code tells a deployment tool: the same codes in both builds and every mode.
#pragma once

enum class SetupExitCode {
    Installed = 0,         // every archive installed; with /VERIFY, in place; with /?, the help shown
    NoArchives = 1,        // no archive beside the program; nothing changed
    TargetMissing = 2,     // the target folder does not exist, or is empty or a drive's root; nothing changed
    // The target was not ready, or the run stopped before it changed anything: an entry held by
    // another program or in the way of the pack, an earlier receipt that cannot go, the target
    // folder not lockable, readable or too deep, the private folder blocked, a journal that cannot be
    // followed or written, a commit step that failed and was undone, an error; nothing changed.
    BackupIncomplete = 3,
    // A commit stopped at a step and could not be undone, this run's or the one that a run cut short
    // left (an entry that could not go back): the target holds neither installation whole until the
    // next run of the setup finishes or undoes it.
    Unfinished = 4,
    // The start was refused before anything changed: a switch not understood, an install log that
    // cannot be written or would lie among what the run moves or places, or windows nobody can see.
    StartRefused = 5,
    Cancelled = 6,         // the user confirmed the exit, or the system ended the setup before it installed
    // The archives beside the program could not be read to their end, or an archive failed the
    // checks, or its copy or unpacking in private failed, before anything was
    // changed; where the archive is at fault, trying again will not help: the pack must be mended.
    PackRefused = 7,
    NotInstalled = 8,      // /VERIFY: the pack is not in place in the target (0: it is); nothing changed
    // Not enough space, or room for more files, on the target's volume; nothing changed. Windows' own
    // code for a full disk, which deployment tools show in words.
    DiskFull = 112,
    // Another setup is installing into the same target; nothing changed. The code that
    // deployment tools read as "another installation is in progress, try again later".
    AnotherInstallation = 1618,
};

// Every code, in the order the help lists them.
inline constexpr SetupExitCode AllSetupExitCodes[] = {
    SetupExitCode::Installed,        SetupExitCode::NoArchives,     SetupExitCode::TargetMissing,
    SetupExitCode::BackupIncomplete, SetupExitCode::Unfinished,     SetupExitCode::StartRefused,
    SetupExitCode::Cancelled,        SetupExitCode::PackRefused,    SetupExitCode::NotInstalled,
    SetupExitCode::DiskFull,         SetupExitCode::AnotherInstallation,
};

// What the code means, in a few words: "installed", "no archives found beside the program", ...
const char* MeaningOf(SetupExitCode code);

// What whoever reads the code should do beyond what MeaningOf says, or "": trying again will not
// help after 7 where the archive is at fault, since its pack must be mended.
const char* WhatToDoAfter(SetupExitCode code);

// The code as whoever started the program reads it: on Linux only its low 8 bits (1618 is 82).
int ExitCodeAsSeen(SetupExitCode code);
