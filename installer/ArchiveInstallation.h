// One archive's turn: copied from the setup folder, unpacked by tar in a folder of its own, its content placed.
#pragma once

#include "TargetFolder.h"

#include "base/WideString.h"

#include <string>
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

// The command line that unpacks `archive` (8-bit, a bare name) with the tar of `setupFolder`
// (8-bit, ending in "\"): the program quoted, "xvf", and the archive's name as one argument,
// whatever it holds.
std::string TarCommandLine(const std::string& setupFolder, const std::string& archive);

class ArchiveInstallation {
public:
    // `setupFolder` (8-bit) and `target` end in "\"; with `libraryLayout` only the designs
    // reach the target, otherwise the whole services content.
    ArchiveInstallation(std::string setupFolder, FolderPaths target, bool libraryLayout);

    // Copies the archive `name` of the setup folder, whose members passed the checks before
    // anything was touched, into a fresh unpacking folder inside the target, unpacks it there
    // with the setup's tar and moves its content into the target.
    // Installed only when all of that succeeded: tar started and ended with 0, the content
    // lay where the pack's layout puts it, through no link, and every entry of it arrived.
    // Nothing of a failed tar is placed. The unpacking folder goes in any case, with the
    // copy and whatever the archive made; the archive beside the program is only read.
    ArchiveOutcome Install(const WideString& name) const;

private:
    std::string setupFolder_;
    FolderPaths target_;
    std::vector<const char16_t*> contentFolders_;
    WideString contentFolder_;
};
