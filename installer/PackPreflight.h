// What can be known of a pack before anything is touched: its archives whole and fit for Windows, tar startable, the space it needs.
#pragma once

#include "PackReceipt.h"
#include "SetupExitCode.h"
#include "TargetFolder.h"

#include <optional>
#include <string>
#include <vector>

class TTntStringList;

// Why a pack is refused before anything is touched: how the run ends, and what the user is told.
struct PackRefusal {
    SetupExitCode code;
    std::string message;
};

// What the pre-flight found: why the pack is refused, or each archive's fingerprint for the receipt.
struct PackPreflight {
    std::optional<PackRefusal> refusal;
    std::vector<ArchiveFingerprint> archives;  // in the order given; whole only when nothing refused the pack
};

// Proves, before anything is touched, that the archives `archives` of `setupFolder` (8-bit,
// ending in "\") will install into `target` in the library layout (`libraryLayout`) or the
// services layout: each archive read to its end, headers and data, its members by the rule of
// PackMembersCheck; the setup's tar startable; the space the pack needs free to this user on the
// target's volume; and no member placed where the install log `log` (8-bit, as /LOG named it)
// is written. Each archive that fails goes to the install log with its reason; the windows are
// served while the archives are read. No refusal when everything holds; otherwise the refusal,
// which tells the first reason: 7 for the pack or tar, 5 for the log, 112 for the space.
PackPreflight PreflightPack(const TTntStringList& archives, const std::string& setupFolder,
                           const FolderPaths& target, bool libraryLayout, const std::optional<std::string>& log);
