// Moves into the backup folder that never replace anything: an older backup steps aside under a numbered name.
#pragma once

#include "EntryFailure.h"

#include "base/WideString.h"

#include <optional>

// Moves whatever holds `path` (a file, a folder or a link) beside itself, under the
// first numbered name that nothing holds: name_001.ext, name_002.ext, and on, as
// UniqueFileName numbers files. None once it has moved; otherwise the entry and why it did not.
std::optional<EntryFailure> StepAside(const WideString& path);

// Moves the file, folder or link `source` to `destination` by moves that never replace
// anything, whatever order the folders list their names in: what holds the name steps
// aside first, and a folder that meets a real folder (no link) merges into it entry by
// entry. Links are moved as links and never walked into. None when all of `source`
// arrived; otherwise the first entry that could not go, and why. Whatever could not go
// stays where it was.
std::optional<EntryFailure> MoveIntoBackup(const WideString& source, const WideString& destination);
