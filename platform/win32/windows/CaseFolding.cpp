// UpperCaseUnit on Windows hosts: the system's own file-system upper case of every unit, asked once.
#include "win32/CaseFolding.h"

#include <windows.h>

#include <vector>

namespace win32 {

namespace {

bool IsSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }

// LCMapStringEx's upper case without LCMAP_LINGUISTIC_CASING is what Windows documents as its
// file-system casing, the one that CompareStringOrdinal without regard to case agrees with; the
// invariant locale keeps any language's rules out. CharUpperBuffW is documented to follow the
// language the user chose, and a name must be the same name whoever looks at it.
// A surrogate alone is half a character, nothing to map: it stays, as NTFS's table keeps it.
char16_t SystemUpperCase(char16_t unit)
{
    if (IsSurrogate(unit)) return unit;
    const wchar_t source = static_cast<wchar_t>(unit);
    wchar_t upper = source;
    const int written = ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, &source, 1, &upper, 1, nullptr,
                                        nullptr, 0);
    return written == 1 ? static_cast<char16_t>(upper) : unit;
}

// Every unit's upper case, asked of the system once and kept: names are folded unit by unit, in
// searches over whole folders and for every member of a pack.
const std::vector<char16_t>& SystemUpperCaseTable()
{
    static const std::vector<char16_t> table = [] {
        std::vector<char16_t> made(0x10000);
        for (std::size_t unit = 0; unit < made.size(); ++unit) {
            made[unit] = SystemUpperCase(static_cast<char16_t>(unit));
        }
        return made;
    }();
    return table;
}

}  // namespace

char16_t UpperCaseUnit(char16_t unit) { return SystemUpperCaseTable()[unit]; }

}  // namespace win32
