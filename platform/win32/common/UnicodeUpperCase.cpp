// UnicodeUpperCase: a unit's run found by binary search in the generated runs.
#include "win32/common/UnicodeUpperCase.h"

#include <algorithm>

namespace win32::common {

char16_t UnicodeUpperCase(char16_t unit)
{
    const auto after = std::upper_bound(UnicodeUpperCaseRuns.begin(), UnicodeUpperCaseRuns.end(), unit,
                                        [](char16_t u, const UpperCaseRun& run) { return u < run.first; });
    if (after == UnicodeUpperCaseRuns.begin()) return unit;
    const UpperCaseRun& run = *std::prev(after);
    if (unit > run.last || (unit - run.first) % run.step != 0) return unit;
    return static_cast<char16_t>(unit + run.delta);
}

}  // namespace win32::common
