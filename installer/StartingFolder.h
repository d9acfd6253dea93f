// The folder a program is started in, spelt so that Windows accepts it, whatever the depth of the folder.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

// The most characters (UTF-16 code units) that the folder a program is started in may have on
// Windows, its final "\" included: MAX_PATH less the NUL that ends it. Paths of every other
// kind reach past it through "\\?\"; this one cannot.
inline constexpr std::size_t LongestStartingFolder = 259;

// `folder` (8-bit, ending in "\") spelt so that a program can be started in it, or, with `room`,
// in a folder of that many more characters below it, which need not exist yet: as it stands when
// it fits, else by its short form (8.3 aliases) where the volume keeps them and that fits. None
// when neither does, or the folder does not exist.
std::optional<std::string> StartingFolderOf(const std::string& folder, std::size_t room = 0);
