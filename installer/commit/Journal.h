// The journal: a commit's plan on the disk before its first step, so that a run cut short is finished or undone by the next.
#pragma once

#include "CommitPlan.h"

#include "base/WideString.h"

#include <optional>
#include <string>
#include <vector>

// Writes `plan` as the journal `journal` (a wide path), its last line written last and the whole
// flushed to the disk before this returns: a journal without its last line is one whose commit
// never began. The folders are written relative to `base` (ending in "\"), the folder that holds
// the target and its backup folder, so that the journal still reads where the target is reached
// by another path. Empty when written, otherwise why not; nothing of it is left then.
std::string WriteJournal(const CommitPlan& plan, const WideString& base, const WideString& journal);

struct JournalRead {
    std::optional<CommitPlan> plan;  // the whole plan, when the journal holds it
    // No plan: the journal was cut short as it was written, so its commit never began (true), or
    // the journal is none that the setup wrote for this target, and `problem` says why (false).
    bool cutShort = false;
    std::string problem;
};

// The plan that the journal `journal` holds, its folders under `base`. A journal that would change
// anything but the folders `tops` of `base` (the target and its backup folder) and what lies in
// them, or holds a line the setup does not write, is never followed.
JournalRead ReadJournal(const WideString& journal, const WideString& base, const std::vector<WideString>& tops);
