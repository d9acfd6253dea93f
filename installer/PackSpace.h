// The space a pack needs on the target's volume, against the space free there.
#pragma once

#include "TargetFolder.h"

#include "archive/ArchiveMembers.h"

#include <cstdint>
#include <string>

// What the pack needs on the target's volume at its peak, in bytes: the content of every archive,
// the copy of the largest archive beside the content it unpacks, and a reserve for the file
// system's own records, the install log and the system itself.
struct SpaceNeeded {
    std::uint64_t content = 0;
    std::uint64_t largestArchive = 0;
    std::uint64_t Total() const;
};

// What `member` takes on the disk: a file rounded up to whole clusters, a cluster for any other.
std::uint64_t BytesOnDisk(const archives::Member& member);

// Why the pack does not fit on the volume of `target`, in words for the user; empty when it fits.
// Both figures go to the install log. A volume that cannot tell its free space (a share may not)
// lets the run go on, as it always did, and the log says so.
std::string SpaceProblem(const SpaceNeeded& needed, const FolderPaths& target);
