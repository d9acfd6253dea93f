// FolderNames: each name known once per folder under any spelling of its case, however many are met.
#include "FolderNames.h"

#include "MemberNames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Digits are ASCII, so copying them char by char into UTF-16 is enough: 7 gives "Design-7.jpg".
// The lower-case letters matter, since they make the capitals differ from the name.
WideString Numbered(int i)
{
    const std::string digits = std::to_string(i);
    return u"Design-" + WideString(digits.begin(), digits.end()) + u".jpg";
}

TEST(FolderNames, EachNameIsKnownBackUnderItsFirstSpellingInItsOwnFolderOnly)
{
    FolderNames names;
    // Enough names that the table grows several times while they come.
    constexpr int Count = 20000;
    std::vector<std::uint32_t> numbers;
    for (int i = 0; i < Count; ++i) {
        const WideString name = Numbered(i);
        // Meet takes the upper-cased name to compare by, then the spelling to keep. A first
        // meeting reports spelledAlike as true.
        const FolderNames::Found found = names.Meet(FolderNames::Top, UpperCase(name), name);
        ASSERT_TRUE(found.spelledAlike);
        ASSERT_EQ(names.SpellingOf(found.number), name);
        numbers.push_back(found.number);
    }
    // Runs after the table has finished growing, so a number or spelling lost on the way shows
    // here.
    for (int i = 0; i < Count; ++i) {
        const WideString shouting = UpperCase(Numbered(i));
        const FolderNames::Found found = names.Meet(FolderNames::Top, shouting, shouting);
        ASSERT_EQ(found.number, numbers[static_cast<std::size_t>(i)]) << "a name in capitals is the name met before";
        // "DESIGN-0.JPG" finds the entry first spelled "Design-0.jpg", and that spelling stays.
        ASSERT_FALSE(found.spelledAlike);
        ASSERT_EQ(names.SpellingOf(found.number), Numbered(i));
    }
    const WideString first = Numbered(0);
    // The number of an earlier name serves as the folder here; the capitals are new in it, hence
    // spelledAlike.
    const FolderNames::Found below = names.Meet(numbers[0], UpperCase(first), UpperCase(first));
    EXPECT_TRUE(below.spelledAlike) << "the same name in another folder is another name";
    EXPECT_NE(below.number, numbers[0]);
}

}  // namespace
