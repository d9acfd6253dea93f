// Where the install log may not lie: among what the installation itself moves, replaces or removes.
#pragma once

#include "base/WideString.h"

#include <optional>
#include <string>

// Why the log file `log` (8-bit, as /LOG names it) is something that an installation into `target`
// (8-bit, ending in "\") would move or remove while it is written. The log is judged by the file it
// really is: its path as Windows opens it (the dots and blanks that end a name dropped, a stream
// taken for its file) with every link on it followed. It may not be, or be about to become, a JPEG
// file directly in the target or the folder "Masks" there, lie in "Masks" or in the setup's
// unpacking folder, nor be another name (a hard link) of any file in those. Folders are compared by
// what they are, not by how they are spelt. Empty when the log may lie where it does.
std::string LogPlacementProblem(const std::string& log, const std::string& target);

// Where in an archive a member lies that an installation into `target` would place where the log
// `log` is written: `contentFolder` (the layout's content folder, ending in "\") followed by the
// log's path under the target. None when the log lies outside the target.
std::optional<WideString> LogMemberPath(const std::string& log, const std::string& target,
                                        const WideString& contentFolder);
