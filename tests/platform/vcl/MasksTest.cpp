// TMask against its rules, and the masks it refuses with their message and position.
#include "vcl/Masks.h"
#include "ParamLabel.h"

#include <gtest/gtest.h>

namespace {

using testing_support::PrintTo;

// "*a" `count` times.
std::string StarRuns(int count)
{
    std::string mask;
    // Each round adds one star and one letter, so the mask has 2 * count characters and its n-th
    // star stands at position 2n - 1, counted from 1.
    for (int i = 0; i < count; ++i) mask += "*a";
    return mask;
}

// One mask tried against one name; label becomes part of the test's name.
struct MatchCase {
    const char* label;
    const char* mask;
    const char* name;
    bool matches;
};

class MaskMatching : public testing::TestWithParam<MatchCase> {};

// The largest number allowed; InvalidMasks has 31 refused. The 30 letters of the mask use up 30 of
// the 31 in the name, and a star takes the one left over.
TEST(MaskLimits, ThirtyStarRunsAreAllowed) { EXPECT_TRUE(TMask(StarRuns(30)).Matches(std::string(31, 'a'))); }

TEST_P(MaskMatching, FollowsTheRules)
{
    EXPECT_EQ(TMask(GetParam().mask).Matches(GetParam().name), GetParam().matches)
        << GetParam().mask << " against " << GetParam().name;
}

// Characters are counted in UTF-8, so a question mark takes both bytes of an accented letter,
// while a lone byte E9 is not that letter. Case is ignored for plain letters but not for accented
// ones. A question mark in the name is an ordinary character. In the backtracking case the stars
// take "x", "xx" and "xxbx" around a, b and c; without the final c no division works.
INSTANTIATE_TEST_SUITE_P(
    Rules, MaskMatching,
    testing::Values(
        MatchCase{"starMatchesAnyRun", "*.tar", "pack.tar", true},
        MatchCase{"starMatchesEmptyRun", "*.tar", ".tar", true},
        MatchCase{"starAlone", "*", "", true},
        MatchCase{"extensionMustEnd", "*.tar", "pack.tar.gz", false},
        MatchCase{"extensionInCapitals", "*.tar", "PACK.TAR", true},
        MatchCase{"maskInCapitals", "*.JPG", "a.jpg", true},
        MatchCase{"starDotStarNeedsADot", "*.*", "noext", false},
        MatchCase{"questionIsOneCharacter", "?.jpg", "a.jpg", true},
        MatchCase{"questionIsNotZero", "?.jpg", ".jpg", false},
        MatchCase{"questionIsNotTwo", "?.jpg", "ab.jpg", false},
        MatchCase{"questionTakesAMultiByteCharacter", "?.jpg", "\xC3\xA0.jpg", true},
        MatchCase{"setMember", "[abc].jpg", "b.jpg", true},
        MatchCase{"setMemberOtherCase", "[abc].jpg", "B.jpg", true},
        MatchCase{"setMiss", "[abc].jpg", "d.jpg", false},
        MatchCase{"range", "img[0-9].jpg", "img7.jpg", true},
        MatchCase{"rangeMiss", "img[0-9].jpg", "imgx.jpg", false},
        MatchCase{"negatedSet", "[!a]*", "b.jpg", true},
        MatchCase{"negatedSetMiss", "[!a]*", "a.jpg", false},
        MatchCase{"dashBeforeCloseIsItself", "[a-]x", "-x", true},
        MatchCase{"accentedCapitalIsExact", "\xC3\x80.jpg", "\xC3\xA0.jpg", false},
        MatchCase{"accentedSameCase", "\xC3\x80.jpg", "\xC3\x80.jpg", true},
        MatchCase{"multiByteInSet", "[\xC3\xA0\xC3\xA8].jpg", "\xC3\xA8.jpg", true},
        MatchCase{"loneByteIsNotTheCharacter", "\xC3\xA9", "\xE9", false},
        MatchCase{"otherCharactersExact", "a+b(1).jpg", "a+b(1).jpg", true},
        MatchCase{"questionMarkFromConversion", "*.tar", "pl?nol.tar", true},
        MatchCase{"backtracking", "*a*b*c", "xaxxbxxbxc", true},
        MatchCase{"backtrackingMiss", "*a*b*c", "xaxxbxxbx", false},
        MatchCase{"aRunOfStarsCountsOnce", "**.jpg", "a.jpg", true}),
    testing_support::NamedByLabel());

// Uses std::string where MatchCase has plain pointers, because the mask and message of the last
// case are put together at run time.
struct InvalidCase {
    const char* label;
    std::string mask;
    std::string message;
};



class InvalidMasks : public testing::TestWithParam<InvalidCase> {};

TEST_P(InvalidMasks, RaiseWithTheMaskAndThePosition)
{
    try {
        // The mask is checked in the constructor, so a bad one fails here, before any name is
        // matched.
        TMask mask(GetParam().mask);
        FAIL() << "no exception for " << GetParam().mask;
    } catch (const EMaskException& error) {
        EXPECT_EQ(error.what(), GetParam().message);
    }
}

// Positions count from 1. An unclosed set is reported one past the end, so "a[bc" with four
// characters gives 5. An empty set is reported at its closing bracket and a leading dash at the
// dash itself. With 31 star runs it is the 31st star, at 2 * 31 - 1 = 61.
INSTANTIATE_TEST_SUITE_P(
    Rules, InvalidMasks,
    testing::Values(InvalidCase{"unclosedSet", "a[bc", "'a[bc' is an invalid mask at (5)"},
                    InvalidCase{"unclosedAtTheEnd", "x[", "'x[' is an invalid mask at (3)"},
                    InvalidCase{"emptySet", "a[]b", "'a[]b' is an invalid mask at (3)"},
                    InvalidCase{"emptyNegatedSet", "[!]", "'[!]' is an invalid mask at (3)"},
                    InvalidCase{"dashFirst", "[-a]", "'[-a]' is an invalid mask at (2)"},
                    InvalidCase{"thirtyOneStarRuns", StarRuns(31),
                                "'" + StarRuns(31) + "' is an invalid mask at (61)"}),
    testing_support::NamedByLabel());

}  // namespace
