// Where a pack's content lies in each archive, the setup's tar that unpacks them, and the name of the setup's own folder in a target.
#pragma once

#include "base/WideString.h"

#include <string>
#include <vector>

// The name of the setup's private folder in a target, where it unpacks the pack and keeps its journal:
// no member may land in the target under it, nor the install log lie in it.
inline constexpr char PrivateFolderName[] = ".tamborels-unpacking";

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
