// An archive member's path taken apart into its names, compared as Windows compares them, and shown safely.
#pragma once

#include "base/WideString.h"
#include "win32/CaseFolding.h"

#include <string>
#include <vector>

// A member's names: "." and empty ones (of "./" or "//") stand for no folder and are left out.
std::vector<WideString> NamesOf(const WideString& path);

// `unit` in the upper case that Windows compares names in (win32::UpperCaseUnit); plain ASCII
// without a look-up.
inline char16_t UpperCaseUnit(char16_t unit)
{
    if (unit >= 0x80) return win32::UpperCaseUnit(unit);
    return unit >= u'a' && unit <= u'z' ? static_cast<char16_t>(unit - u'a' + u'A') : unit;
}

// `text` in the upper case that Windows compares names in (win32::UpperCaseUnit).
WideString UpperCase(WideString text);

// A member's path as the log and the boxes show it: a control character, which could break a line
// or make one up, as \x and its number.
std::string AsText(const WideString& path);
