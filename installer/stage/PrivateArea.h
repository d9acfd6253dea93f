// The setup's own hidden folder inside the target: where a run stages the pack, keeps its journal and what the commit moves aside.
#pragma once

#include "PackLayout.h"
#include "TargetFolder.h"

#include "base/WideString.h"

#include <cstddef>
#include <string>

// The folder, made fresh by a run and removed by it with everything in it, unless a commit that
// could not be undone leaves it for the next run. Only the setup makes a folder of this name in a
// target: nothing already in the target can redirect what is unpacked in it, nothing unpacked
// stays behind, and no other program's file is ever in it.
class PrivateArea {
public:
    static constexpr const char* Name = PrivateFolderName;

    // Where the area lies in `target` (ending in "\"), in wide form, ending in "\"; and what it holds.
    static WideString PathIn(const FolderPaths& target);
    static WideString JournalIn(const FolderPaths& target) { return PathIn(target) + u"journal"; }
    static WideString UndoMarkIn(const FolderPaths& target) { return PathIn(target) + u"undo"; }
    // Whether `target` holds the journal of a commit that was cut short: the pack there is neither
    // the old one nor the new one until a run takes it up. Reads nothing but the journal's name.
    static bool HoldsJournal(const FolderPaths& target);

    // Makes the area in `target`; a run cut short must have been dealt with first (RecoverCutShortRun),
    // so that nothing holds the name.
    explicit PrivateArea(const FolderPaths& target);
    ~PrivateArea();
    PrivateArea(const PrivateArea&) = delete;
    PrivateArea& operator=(const PrivateArea&) = delete;

    // False, with the last error set, when the area could not be made: nothing may be staged then.
    bool Made() const { return made_; }

    // The folder in which the archive numbered `archive` (from 0) is copied and unpacked, ending
    // in "\", in both forms; made by MakeStageFolder.
    static FolderPaths StageFolderIn(const FolderPaths& target, std::size_t archive);
    FolderPaths StageFolder(std::size_t archive) const;
    bool MakeStageFolder(std::size_t archive) const;
    // Where the commit moves what it replaces, ending in "\"; made by MakeAsideFolder.
    WideString AsideFolder() const { return pathW_ + u"aside\\"; }
    bool MakeAsideFolder() const;
    // The receipt, written here before the commit renames it into the target.
    WideString Receipt() const { return pathW_ + u"receipt"; }
    WideString Journal() const { return pathW_ + u"journal"; }
    WideString UndoMark() const { return pathW_ + u"undo"; }
    const WideString& PathW() const { return pathW_; }

    // Leaves the area where it is when this goes: its journal tells the next run what to finish.
    void Keep() { kept_ = true; }

private:
    FolderPaths target_;
    WideString pathW_;
    bool made_ = false;
    bool kept_ = false;
};

// Removes the area `area` (ending in "\") with everything in it, however deep an archive made
// it. True when it is gone; a file, a link or nothing under its name is left alone.
bool RemovePrivateArea(const WideString& area);
