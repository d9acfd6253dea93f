// Room in the backup folder: an older backup steps aside under a numbered name instead of being replaced.
#pragma once

#include "tnt/WideString.h"

// Moves whatever holds `path` (a file, a folder or a link) beside itself, under the
// first numbered name that nothing holds: name_001.ext, name_002.ext, and on, as
// UniqueFileName numbers files. True when `path` is free afterwards.
bool StepAside(const WideString& path);

// Makes room at `destination` for the tree `source` that a merging move will bring
// there: every entry in its way steps aside, except a folder that meets a folder,
// which merges, so room is made inside it. Links are never followed. True when
// nothing of `destination` is in the way any more.
bool MakeRoomForTree(const WideString& source, const WideString& destination);
