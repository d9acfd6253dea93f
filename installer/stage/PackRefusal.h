// Why a pack is not installed although nothing was changed: how the run ends, and what the user is told.
#pragma once

#include "SetupExitCode.h"

#include <string>

struct PackRefusal {
    SetupExitCode code;
    std::string message;
};

// The last line of every refusal: whatever it says, the disk is as it was.
inline constexpr char NothingChanged[] = "Nothing was changed.";

// The refusal of a pack whose archive `archive` cannot be installed, for `reason` (a sentence):
// the words of an extraction error, the reason, and that nothing was changed.
PackRefusal ExtractionRefusal(const std::string& archive, const std::string& reason);

// `text` as a sentence: a capital first, a full stop last.
std::string Sentence(std::string text);
