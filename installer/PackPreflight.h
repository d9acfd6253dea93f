// What can be known of a pack before anything is touched: its archives whole and fit for Windows, tar startable, the space it needs.
#pragma once

#include "SetupExitCode.h"
#include "TargetFolder.h"

#include <cstdint>
#include <optional>
#include <string>

class TTntStringList;

// Why a pack is refused before anything is touched: how the run ends, and what the user is told.
struct PackRefusal {
    SetupExitCode code;
    std::string message;
};

// What the pack needs on the target's volume at its peak, in bytes: the content of every archive
// (each file rounded up to whole clusters, a cluster for every other member), the copy of the
// largest archive beside the content it unpacks, and a reserve for the file system's own records
// and the install log.
struct SpaceNeeded {
    std::uint64_t content = 0;
    std::uint64_t largestArchive = 0;
    std::uint64_t Total() const;
};

// Proves, before anything is touched, that the archives `archives` of `setupFolder` (8-bit,
// ending in "\") will install into `target` in the library layout (`libraryLayout`) or the
// services layout: each archive read to its end, headers and data, its members by the rule of
// PackMembersCheck; the setup's tar startable; the space the pack needs free to this user on the
// target's volume. Each archive that fails goes to the install log with its reason; the windows
// are served while the archives are read. None when everything holds; otherwise the refusal,
// which tells the first reason: 7 for the pack or tar, 112 for the space.
std::optional<PackRefusal> PackRefusalOf(const TTntStringList& archives, const std::string& setupFolder,
                                         const FolderPaths& target, bool libraryLayout);
