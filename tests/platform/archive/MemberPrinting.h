// How GoogleTest prints an archive's member: in words, as the checks' messages name it.
#pragma once

#include "archive/Member.h"
#include "archive/MemberText.h"

#include <ostream>

namespace archives {

inline void PrintTo(const Member& member, std::ostream* out) { *out << MemberText(member); }

}  // namespace archives
