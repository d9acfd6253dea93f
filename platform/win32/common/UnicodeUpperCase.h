// Unicode's simple upper case of a UTF-16 unit, from the table the build makes out of UnicodeData.txt.
#pragma once

#include <cstdint>
#include <span>

namespace win32::common {

// Units from `first` to `last`, every `step`-th (1 for a block of letters, 2 for alternating case
// pairs), whose upper case lies `delta` units away.
//
// Runs rather than a table of 65,536 units or of blocks: the BMP's 1,190 mappings (Unicode 15) fall
// into about 190 runs, two kilobytes, each one line of the generated source that a reader can check
// against the Unicode charts ("a" to "z" move by -32). Finding a unit's run is a binary search of
// eight steps, nothing beside the file-system calls around every comparison of names.
struct UpperCaseRun {
    char16_t first;
    char16_t last;
    std::uint16_t step;
    std::int32_t delta;
};

// Sorted by `first`, without overlaps; made by cmake/UnicodeUpperCase.cmake. Set before any code
// runs (constinit), so that names compare alike from the first static constructor on.
extern const std::span<const UpperCaseRun> UnicodeUpperCaseRuns;

// The simple upper-case mapping (UnicodeData.txt field 12) of `unit`; the unit itself where it
// has none, a surrogate included.
char16_t UnicodeUpperCase(char16_t unit);

}  // namespace win32::common
