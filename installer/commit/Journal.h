// The journal: a commit's plan on the disk before its first step, so that a run cut short is finished or undone by the next.
#pragma once

#include "CommitPlan.h"

#include "base/WideString.h"

#include <optional>
#include <string>
#include <vector>

// Writes `plan` as the journal `journal` (a wide path): first under a name of its own beside it,
// flushed to the disk, then renamed to `journal` in one step, so that a journal that exists is
// whole. The folders are written relative to `base` (ending in "\"), the folder that holds the
// target and its backup folder, so that the journal still reads where the target is reached by
// another path. Empty when written, otherwise why not; nothing of it is left then.
std::string WriteJournal(const CommitPlan& plan, const WideString& base, const WideString& journal);

// The plan that the journal `journal` holds, its folders under `base`. None, with why in
// `problem`, when it cannot be read whole, or when it would change anything but the folders
// `tops` of `base` (the target and its backup folder) and what lies in them: a journal that the
// setup did not write for this target is never followed.
std::optional<CommitPlan> ReadJournal(const WideString& journal, const WideString& base,
                                      const std::vector<WideString>& tops, std::string& problem);
