// The space a pack needs on the target's volume, against the space free there.
#pragma once

#include "TargetFolder.h"

#include "archive/ArchiveMembers.h"

#include <cstdint>
#include <optional>
#include <string>

// What the pack needs on the target's volume at its peak, in bytes: the copy of every archive and
// the content of every archive, all staged at once before anything of it is placed, and a reserve
// for the file system's own records, the install log and the system itself.
struct SpaceNeeded {
    std::uint64_t copies = 0;
    std::uint64_t content = 0;
    // The files and folders the stage makes: every member, the folders on the way to them, each
    // archive's copy and folder; with a reserve for the setup's own, in EntriesTotal.
    std::uint64_t entries = 0;
    std::uint64_t Total() const;
    std::uint64_t EntriesTotal() const;
};

// The bytes free to this user on the target's volume, as they were before the run staged anything;
// none where the volume cannot tell (a share may not), and the log says so.
std::optional<std::uint64_t> FreeSpaceOf(const FolderPaths& target);

// What a file of `bytes` takes on the disk: whole clusters, one at least.
std::uint64_t BytesOnDisk(std::uint64_t bytes);
// What `member` takes on the disk: a file rounded up to whole clusters, a cluster for any other.
std::uint64_t BytesOnDisk(const archives::Member& member);

// How many more files and folders the target's volume takes, where it limits them (a Linux file
// system's inodes; NTFS sets no limit); none where it sets none or cannot tell.
std::optional<std::uint64_t> FreeEntriesOf(const FolderPaths& target);

// Why the pack's files and folders do not fit in the `free` entries the volume of `target` still
// takes, in words for the user; empty when they fit or the volume sets no limit.
std::string EntriesProblem(const SpaceNeeded& needed, const std::optional<std::uint64_t>& free, const FolderPaths& target);

// Whether the volume of `target` has run full: fewer bytes free than the reserve the pack leaves the
// system, or no more files and folders where the volume limits them. What failed as it wrote there
// (tar among them) failed for the volume, not for the pack.
bool RanFull(const FolderPaths& target);

// What the user is told of a volume that ran full while the stage wrote `what`, which failed for it.
std::string RanFullMessage(const FolderPaths& target, const std::string& what);

// Why the pack does not fit in the bytes `free` of the volume of `target`, in words for the user;
// empty when it fits. Both figures go to the install log. A volume that cannot tell its free space
// lets the run go on, as it always did.
std::string SpaceProblem(const SpaceNeeded& needed, const std::optional<std::uint64_t>& free, const FolderPaths& target);
