// One installation drawn from a fuzzer's bytes: the old installation, the pack, where the log goes, and the call made to fail.
#pragma once

#include "HostileTar.h"
#include "Packs.h"

#include "win32/FaultSeam.h"
#include "win32/Win32Types.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <optional>
#include <string>
#include <vector>

namespace installation_fuzzing {

// The two folders the setup finds on drive D:, each with its layout, as drive-relative "/"-separated paths.
inline const std::string LibraryTarget = "Mervadex/Library/Tamborels";
inline const std::string ServicesTarget = "Photo/Apps/Zumix/services/tamborels";
// What lies on drive D: beside everything the run may touch.
inline const std::string Outside = "Outside";

// Where the /LOG switch puts the install log.
enum class LogPlace {
    None,            // no /LOG
    TempFolder,      // a bare /LOG: a new log in the temporary folder
    SetupDrive,      // on drive S:, beside the setup folder
    InSetupFolder,   // in the setup folder, beside the archives
    BesideTarget,    // in the target's parent folder
    InTarget,        // in the target, under a name the pack may also bring
    TargetJpeg,      // in the target as a JPEG file, which the backup would move
    InMasks,         // in the target's Masks folder, which the backup moves
    LinkIntoTarget,  // a link outside the target that leads to a name in it
};

// One archive beside the program, by its name, with its members as the archive spells them.
struct Archive {
    std::string name;
    std::vector<fixtures::TarMember> members;
};

// The next `count` calls of `service` after the first `skip` fail with `error`.
struct FailurePoint {
    win32::FileService service;
    int skip;
    int count;
    win32::DWORD error;
};

struct InstallationCase {
    bool servicesLayout = false;  // the services folder is the target, the library folder when false
    // The library folder beside a services target, or the services folder's parent beside a library
    // target, with content that must stay as it is.
    bool otherTargetToo = false;
    std::vector<fixtures::Entry> oldTarget;  // relative to the target
    bool backupFolder = false;               // an earlier backup folder beside the target
    std::vector<fixtures::Entry> oldBackup;  // relative to it
    std::vector<Archive> archives;
    LogPlace log = LogPlace::None;
    std::string logName;  // the log's name in its folder, or its path under the target for InTarget and LinkIntoTarget
    std::optional<FailurePoint> failure;

    std::string Target() const { return servicesLayout ? ServicesTarget : LibraryTarget; }
    std::string Backup() const { return Target() + "_OLD"; }
    // Where in an archive the content lies that reaches the target, ending in "/".
    std::string ContentFolder() const
    {
        return servicesLayout ? "mx5300alfa/services/tamborels/" : "mx5300alfa/services/tamborels/designs/";
    }
};

// The case that `bytes` spell. Every byte sequence gives one; no bytes at all give a plain installation
// of one valid archive over a small old installation.
InstallationCase DrawCase(FuzzedDataProvider& bytes);

// The case in words, for the report of a broken invariant.
std::string Describe(const InstallationCase& installation);

}  // namespace installation_fuzzing
