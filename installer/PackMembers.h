// What a pack's member names must be before tar unpacks them: names Windows can hold, no two that differ only in case, paths that fit, content where the layout puts it.
#pragma once

#include "base/WideString.h"

#include <string>
#include <vector>

// Why an archive whose members are `paths` (as the archive names them, "/"-separated) cannot be
// unpacked into the folder `unpacking` (wide, ending in "\") and its content under
// `contentFolder` ("mx5300alfa\services\tamborels\" and, in the library layout, "designs\")
// placed, in words for the install log; empty when it can. The same rule holds on every host,
// so that a pack that installs on Linux installs on Windows:
// - some member lies under the content folder;
// - every name is one that Windows can hold (win32::WhyWindowsCannotName);
// - no two names of one folder differ only in case, as Windows would take one for the other;
// - no path, in the unpacking folder, is longer than Windows reaches through "\\?\".
std::string PackMembersProblem(const std::vector<WideString>& paths, const WideString& unpacking,
                               const WideString& contentFolder);
