// The names NTFS takes for one and the names it keeps apart, by UpperCaseUnit on every host.
#include "win32/CaseFolding.h"

#include "win32/CodePage.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

std::u16string Upper(std::u16string_view name)
{
    std::u16string upper(name);
    for (char16_t& unit : upper) unit = win32::UpperCaseUnit(unit);
    return upper;
}

TEST(CaseFolding, NamesThatNtfsTakesForOneAndNamesItKeepsApart)
{
    const struct {
        const char* label;
        std::u16string one, other;
        bool oneName;
    } cases[] = {
        {"basic Latin", u"rose.jpg", u"ROSE.JPG", true},
        {"Greek with tonos", u"ά.jpg", u"Ά.jpg", true},
        {"Greek folder", u"Άλμπουμ", u"άλμπουμ", true},
        {"Ukrainian ghe with upturn", u"ґанок.jpg", u"Ґанок.jpg", true},
        {"fullwidth Latin", u"ａ.jpg", u"Ａ.jpg", true},
        {"Vietnamese dot below", u"hạ long.jpg", u"HẠ LONG.jpg", true},
        {"Armenian", u"ա.jpg", u"Ա.jpg", true},
        {"Latin with caron", u"ǎ.jpg", u"Ǎ.jpg", true},
        // "ß" has no simple upper case (only the full mapping makes "SS" of it): three names.
        {"sharp s and capital sharp s", u"ß.jpg", u"ẞ.jpg", false},
        {"sharp s and double s", u"ß.jpg", u"SS.jpg", false},
        {"dotted capital I", u"i.jpg", u"İ.jpg", false},
        // A case pair outside the BMP is two surrogates each, which stay: Deseret's letters differ.
        {"Deseret beyond the BMP", u"\U00010428.jpg", u"\U00010400.jpg", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Upper(c.one) == Upper(c.other), c.oneName)
            << c.label << ": " << win32::WideToAnsi(c.one) << " and " << win32::WideToAnsi(c.other);
    }
}

}  // namespace
