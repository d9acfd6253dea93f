// The 8-bit code page: UTF-8 both ways, undecodable bytes kept, lone surrogates as "?".
#include "win32/CodePage.h"
#include "ParamLabel.h"

#include <gtest/gtest.h>

namespace {

using testing_support::PrintTo;

using win32::AnsiToWide;
using win32::WideToAnsi;

// One text in both forms: AnsiToWide must turn bytes into wide, and WideToAnsi must turn wide back
// into exactly those bytes.
struct RoundTrip {
    const char* label;
    std::string bytes;
    std::u16string wide;
};

class CodePageRoundTrip : public testing::TestWithParam<RoundTrip> {};

TEST_P(CodePageRoundTrip, DecodesAndEncodesBack)
{
    EXPECT_EQ(AnsiToWide(GetParam().bytes), GetParam().wide);
    EXPECT_EQ(WideToAnsi(GetParam().wide), GetParam().bytes);
}

// A byte that is not part of valid UTF-8 becomes the unit 0xDC00 plus its value, so 0xE9 gives
// U+DCE9 and encodes back to 0xE9. Sequences that are invalid as a whole are kept byte by byte:
// the overlong slash C0 AF gives two units, not "/".
INSTANTIATE_TEST_SUITE_P(
    Texts, CodePageRoundTrip,
    testing::Values(RoundTrip{"empty", "", u""}, RoundTrip{"ascii", "Masks\\a.jpg", u"Masks\\a.jpg"},
                    RoundTrip{"latin", "Pl\xC3\xA0nol", u"Pl\u00E0nol"},
                    RoundTrip{"threeBytes", "\xE2\x82\xAC", u"\u20AC"},
                    RoundTrip{"astral", "\xF0\x9F\x98\x80", u"\U0001F600"},
                    RoundTrip{"loneContinuation", "a\x80z", u"a\xDC80z"},
                    RoundTrip{"latin1Byte", "caf\xE9", u"caf\xDCE9"},
                    RoundTrip{"overlongSlash", "\xC0\xAF", u"\xDCC0\xDCAF"},
                    RoundTrip{"encodedSurrogate", "\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},
                    RoundTrip{"beyondUnicode", "\xF4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80"},
                    RoundTrip{"truncated", "\xE2\x82", u"\xDCE2\xDC82"}),
    testing_support::NamedByLabel());

// U+DC00 would stand for the byte 0x00, which decodes as ordinary ASCII and so needs no escape;
// U+D800 and U+DBFF are high halves with no low half after them.
TEST(CodePage, LoneSurrogatesThatEscapeNoByteBecomeTheDefaultCharacter)
{
    EXPECT_EQ(WideToAnsi(u"a\xD800z"), "a?z");
    EXPECT_EQ(WideToAnsi(u"a\xDC00z"), "a?z");
    EXPECT_EQ(WideToAnsi(u"\xDBFF"), "?");
}

}  // namespace
