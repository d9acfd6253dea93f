// An archive member's path taken apart into its names, compared as Windows compares them, and shown safely.
#pragma once

#include "base/WideString.h"

#include <string>
#include <vector>

// A member's names: "." and empty ones (of "./" or "//") stand for no folder and are left out.
std::vector<WideString> NamesOf(const WideString& path);

// `text` in the upper case that Windows compares names in (win32::UpperCaseUnit).
WideString UpperCase(WideString text);

// A member's path as the log and the boxes show it: a control character, which could break a line
// or make one up, as \x and its number.
std::string AsText(const WideString& path);
