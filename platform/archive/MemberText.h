// A member of an archive and its path in words, for the messages of the archive's checks.
#pragma once

#include "archive/Member.h"

#include <string>
#include <string_view>

namespace archives {

// `path` in the 8-bit code page, each control character (which could break a line of the log or
// make one up) and each byte that is no UTF-8 (a lone surrogate U+DC80 + byte, see
// win32/CodePage.h) shown as \x and its number.
std::string PathText(std::u16string_view path);

// `member` as "the file X (N bytes)", "the folder X", "the symbolic link X", "the hard link X to Y".
std::string MemberText(const Member& member);

}  // namespace archives
