// The pack unpacked where nobody sees it: each archive copied into the private folder as the checks read it, unpacked there by tar, and what tar wrote held against what the checks read.
#pragma once

#include "PackReceipt.h"
#include "PackRefusal.h"
#include "PrivateArea.h"
#include "TargetFolder.h"

#include "base/WideString.h"

#include <optional>
#include <string>
#include <vector>

class TTntStringList;

struct StagedPack {
    // Why the pack is not installed; nothing outside the private folder was changed.
    std::optional<PackRefusal> refusal;
    // Each archive's fingerprint for the receipt, in the order they install.
    std::vector<ArchiveFingerprint> archives;
    // What the layout places, every archive's content in one tree (a later archive's file in
    // place of an earlier one's), ending in "\"; and how many entries all archives made.
    WideString content;
    std::size_t entries = 0;
};

// Stages the archives `archives` of `setupFolder` (8-bit, ending in "\") for `target`, in the
// library layout (`libraryLayout`) or the services layout, in `area`. Before anything is copied,
// tar is proven startable and the copies proven to fit. Then each archive is copied into a folder
// of its own in `area` while the checks read the very bytes copied: every header and all data to
// the end, the member rules of PackMembersCheck, the SHA-256 for the receipt, and the tree the
// members make; no member may be placed where the install log `log` is written. Once all are read,
// the whole pack (copies and content) is proven to fit; then tar unpacks each copy in its folder
// and must end with 0, and what it left must be the tree the checks read (ExpectedTree); the copy
// goes, and the content of the later archives is merged into the first's. Each failure goes to the
// log with its reason, the windows are served meanwhile, and the refusal tells the first: 7 for the
// pack or tar, 5 for the log, 112 for the space; nothing outside `area` is changed.
StagedPack StagePack(const TTntStringList& archives, const std::string& setupFolder, const FolderPaths& target,
                     bool libraryLayout, const std::optional<std::string>& log, const PrivateArea& area);
