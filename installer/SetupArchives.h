// The *.tar archives beside the program, as an installation and /VERIFY take them: every one, or none.
#pragma once

#include "tnt/TntClasses.h"
#include "vcl/Controls.h"

#include <memory>
#include <string>

// The names that TFileUtils::ListFilesByMask gives for "*.tar" in `setupFolder` (8-bit, ending in
// "\"), in their order, proven whole: a second search must read the folder to its end and find the
// same names, since a listing that stopped short would pass part of the pack off as all of it.
// Null, with why and what to do in `problem`, when the folder cannot be read so.
std::unique_ptr<TTntStringList> ListSetupArchives(const std::string& setupFolder, TWinControl* owner,
                                                  std::string& problem);
