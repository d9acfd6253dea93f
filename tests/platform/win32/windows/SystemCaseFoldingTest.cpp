// Windows hosts: the system's case folding, as UpperCaseUnit keys names and as CompareStringOrdinal compares them, held against Unicode's over the whole BMP.
#include "win32/CaseFolding.h"
#include "win32/common/UnicodeUpperCase.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <iterator>
#include <sstream>

namespace {

// The units whose Unicode upper case lower-cases to another unit: "µ" (U+00B5) has "Μ", whose lower
// case is "μ" (U+03BC); "ς" has "Σ", whose lower case is "σ"; "ǅ" has "Ǆ", whose lower case is "ǆ".
// Windows leaves exactly these one-way mappings out of its upper case (Microsoft's published
// Windows 8 upper-case table holds none of them, and Wine, built on Unicode 15, leaves out these
// 27), so it keeps "µ.jpg" and "Μ.jpg" apart, where Unicode's table, the Linux host's, takes them
// for one. The Linux host thus refuses a few packs that Windows would install, never the other way
// round. NTFS volumes formatted by Windows Vista and 7 carry an older table that does take "ς" for
// "Σ", as Unicode does.
constexpr char16_t OneWayMappings[] = {
    0x00B5, 0x0131, 0x017F, 0x01C5, 0x01C8, 0x01CB, 0x01F2, 0x0345, 0x03C2, 0x03D0, 0x03D1, 0x03D5, 0x03D6, 0x03F0,
    0x03F1, 0x03F5, 0x1C80, 0x1C81, 0x1C82, 0x1C83, 0x1C84, 0x1C85, 0x1C86, 0x1C87, 0x1C88, 0x1E9B, 0x1FBE,
};

bool IsOneWay(char16_t unit)
{
    return std::find(std::begin(OneWayMappings), std::end(OneWayMappings), unit) != std::end(OneWayMappings);
}

bool SameIgnoringCase(char16_t one, char16_t other)
{
    const auto a = static_cast<wchar_t>(one);
    const auto b = static_cast<wchar_t>(other);
    return ::CompareStringOrdinal(&a, 1, &b, 1, TRUE) == CSTR_EQUAL;
}

char16_t SystemLowerCase(char16_t unit)
{
    const auto source = static_cast<wchar_t>(unit);
    wchar_t lower = source;
    ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, &source, 1, &lower, 1, nullptr, nullptr, 0);
    return static_cast<char16_t>(lower);
}

// What is wrong with the system's folding of `unit`, or nothing.
std::string Disagreement(char16_t unit)
{
    const char16_t unicode = win32::common::UnicodeUpperCase(unit);
    const char16_t expected = IsOneWay(unit) ? unit : unicode;
    const char16_t keyed = win32::UpperCaseUnit(unit);
    std::ostringstream why;
    why << std::hex << "U+" << static_cast<int>(unit) << " (Unicode's upper case U+" << static_cast<int>(unicode)
        << "): ";
    if (keyed != expected) {
        why << "UpperCaseUnit gives U+" << static_cast<int>(keyed) << ", not U+" << static_cast<int>(expected);
    } else if (!SameIgnoringCase(unit, keyed)) {
        why << "CompareStringOrdinal takes it and its UpperCaseUnit for two";
    } else if (SameIgnoringCase(unit, unicode) != !IsOneWay(unit)) {
        why << "CompareStringOrdinal takes it and Unicode's upper case for "
            << (IsOneWay(unit) ? "one, though the mapping is one-way" : "two");
    } else if (IsOneWay(unit) && SystemLowerCase(unicode) == unit) {
        why << "listed as one-way, but its upper case lower-cases back to it";
    } else {
        return {};
    }
    return why.str();
}

TEST(SystemCaseFolding, IsUnicodesSimpleUpperCaseSaveItsOneWayMappingsForEveryUnitOfTheBmp)
{
    std::size_t wrong = 0;
    for (unsigned code = 0; code <= 0xFFFF; ++code) {
        const std::string why = Disagreement(static_cast<char16_t>(code));
        if (!why.empty() && ++wrong <= 20) ADD_FAILURE() << why;
    }
    EXPECT_EQ(wrong, 0u) << "units that the system folds otherwise than Unicode's table says";
}

}  // namespace
