// One archive's turn: copied from the setup folder, unpacked by tar in a folder of its own, its content placed.
#pragma once

#include "ExecuteAndWait.h"
#include "TargetFolder.h"
#include "UnpackingFolder.h"

#include "base/WideString.h"

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// How one archive's turn ended: installed, or why not, in words for the install log.
struct ArchiveOutcome {
    bool installed = false;
    std::string failure;  // empty when installed
};

// The folders of an archive, from its top, whose content reaches the target: "mx5300alfa",
// "services", "tamborels" and, in the library layout, "designs".
std::vector<const char16_t*> ContentFoldersOf(bool libraryLayout);

// The same folders as one path, each followed by "\".
WideString ContentFolderOf(bool libraryLayout);

// The setup's tar, in `setupFolder` (8-bit, ending in "\"): "bin\tar" there.
std::string TarProgramOf(const std::string& setupFolder);

// The arguments of the setup's tar that unpack `archive` (8-bit, a bare name): "xvf" and the name.
std::vector<std::string> TarArguments(const std::string& archive);

// The command line that unpacks `archive` (8-bit, a bare name) with the tar of `setupFolder`
// (8-bit, ending in "\"): the program quoted, "xvf", and the archive's name as one argument,
// whatever it holds.
std::string TarCommandLine(const std::string& setupFolder, const std::string& archive);

class ArchiveInstallation;

// One archive's turn, begun: a fresh unpacking folder inside the target, the archive copied into
// it and tar started there, or what failed on the way, kept until the turn is finished. A turn that
// goes unfinished (a run cut short, a backup that did not complete) ends its tar and waits for
// it to end before the folder goes, and logs nothing more: its run has said its last about it.
class ArchiveTurn {
public:
    explicit ArchiveTurn(std::string archive) : archive_(std::move(archive)) {}
    ~ArchiveTurn();
    ArchiveTurn(const ArchiveTurn&) = delete;
    ArchiveTurn& operator=(const ArchiveTurn&) = delete;

private:
    friend class ArchiveInstallation;

    std::string archive_;                   // the archive's name, 8-bit
    std::optional<UnpackingFolder> unpacking_;
    std::optional<StartedProgram> tar_;     // goes before the folder it writes in
    std::string failure_;                   // why it cannot install, found as the turn began
    std::exception_ptr error_;              // an error that escaped the beginning, raised again at the finish
    bool finished_ = false;
};

class ArchiveInstallation {
public:
    // `setupFolder` (8-bit) and `target` end in "\"; with `libraryLayout` only the designs
    // reach the target, otherwise the whole services content.
    ArchiveInstallation(std::string setupFolder, FolderPaths target, bool libraryLayout);

    // Copies the archive `name` (8-bit, a bare name, as the run tells it) of the setup folder, whose members passed the checks before
    // anything was touched, into a fresh unpacking folder inside the target, unpacks it there
    // with the setup's tar and moves its content into the target.
    // Installed only when all of that succeeded: tar started and ended with 0, the content
    // lay where the pack's layout puts it, through no link, and every entry of it arrived.
    // Nothing of a failed tar is placed. The unpacking folder goes in any case, with the
    // copy and whatever the archive made; the archive beside the program is only read.
    ArchiveOutcome Install(const std::string& name) const { return Finish(Begin(name)); }

    // The first part of Install: the unpacking folder made, the archive copied into it and tar
    // started there, without waiting for it. What fails is kept for Finish to tell; nothing is logged.
    std::unique_ptr<ArchiveTurn> Begin(const std::string& name) const;
    // The rest of Install: waits for the turn's tar, checks what it unpacked and places it, and
    // removes the unpacking folder before it returns.
    ArchiveOutcome Finish(std::unique_ptr<ArchiveTurn> turn) const;

private:
    ArchiveOutcome Place(ArchiveTurn& turn) const;

    std::string setupFolder_;
    FolderPaths target_;
    std::vector<const char16_t*> contentFolders_;
    WideString contentFolder_;
};
