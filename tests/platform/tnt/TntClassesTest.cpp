// TTntStringList keeps items in the order added.
#include "tnt/TntClasses.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Exercises the string list through its base class: adding returns the new item's index, and empty
// strings count as items.
TEST(TntStringList, AddsCountsReadsAndClears)
{
    TTntStringList list;
    TTntStrings& strings = list;
    EXPECT_EQ(strings.Count(), 0);
    EXPECT_EQ(strings.Add(u"b.jpg"), 0);
    EXPECT_EQ(strings.Add(u""), 1);
    EXPECT_EQ(strings.Add(u"a.jpg"), 2);
    ASSERT_EQ(strings.Count(), 3);
    EXPECT_EQ(strings[0], u"b.jpg");
    EXPECT_EQ(strings[1], u"");
    EXPECT_EQ(strings.Get(2), u"a.jpg");
    // With three items the valid indexes are 0 to 2, so 3 is the first one past the end.
    EXPECT_THROW(strings.Get(3), std::out_of_range);
    EXPECT_THROW(strings.Get(-1), std::out_of_range);
    strings.Clear();
    EXPECT_EQ(strings.Count(), 0);
}

}  // namespace
