// The target folder as the run reads it from the edit box, and the backup folder beside it.
#pragma once

#include "base/WideString.h"

#include <optional>
#include <string>

// A folder of the run in the two forms it needs, converted once: 8-bit as typed, for the messages,
// tar's command line and the edit box's folder tests; wide for the file services. Both end in "\".
struct FolderPaths {
    std::string text;
    WideString wide;
};

// `folder` (8-bit) in both forms.
FolderPaths BothForms(const std::string& folder);

// The typed folder with a trailing "\" added unless it ends in one.
std::string TargetFolderOf(const std::string& typed);

// The backup folder beside `target`: its parent, its own name, then "_OLD\". Both "\"
// and "/" end a folder name (the edit box takes host paths as typed) and ":" ends a
// drive. Nothing when no folder can lie beside the target: an empty target, the root
// of a drive, or a last name "." or "..", which would put the backup inside it.
std::optional<std::string> BackupFolderOf(const std::string& target);

// What the run says of a target folder that does not exist: "Installation directory does not exist!"
// on its first line, then, where the target's drive letter names no drive at all for this account (a
// drive mapped in another logon session), which drive is missing and what to do.
std::string MissingTargetMessage(const std::string& target);

// Whether the typed folders `a` and `b` are the same: letters in any case, "/" as "\",
// trailing separators aside.
bool SameFolder(const std::string& a, const std::string& b);
