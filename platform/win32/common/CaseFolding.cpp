// Upper case of UTF-16 units by a table of the common scripts: the same answer on every host.
#include "win32/CaseFolding.h"

namespace win32 {

char16_t UpperCaseUnit(char16_t c)
{
    if (c >= u'a' && c <= u'z') return c - 0x20;
    if (c < 0x80) return c;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
    if (c == 0xFF) return 0x178;
    if (c >= 0x100 && c <= 0x17F) {
        const bool pairsEvenUpper = (c <= 0x137) || (c >= 0x14A && c <= 0x177);
        const bool pairsOddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (pairsEvenUpper && (c & 1) == 1) return c - 1;
        if (pairsOddUpper && (c & 1) == 0) return c - 1;
        return c;
    }
    if (c >= 0x3B1 && c <= 0x3C9) return c == 0x3C2 ? 0x3A3 : c - 0x20;
    if (c >= 0x430 && c <= 0x44F) return c - 0x20;
    if (c >= 0x450 && c <= 0x45F) return c - 0x50;
    return c;
}

}  // namespace win32
