// The extended-length form of a path, the same on every host: drive paths, shares, and a form already given.
#include "win32/ExtendedPath.h"

#include "win32/CodePage.h"

#include <gtest/gtest.h>

namespace {

using namespace win32;

TEST(ExtendedPath, EachKindOfPathTakesItsOwnPrefixAndLosesItAgain)
{
    const struct {
        WideString plain;
        WideString extended;
    } cases[] = {
        {u"D:\\Mervadex\\Tamborels", u"\\\\?\\D:\\Mervadex\\Tamborels"},
        {u"\\\\studio-nas\\designs\\Tamborels", u"\\\\?\\UNC\\studio-nas\\designs\\Tamborels"},
        {u"\\\\studio-nas\\designs", u"\\\\?\\UNC\\studio-nas\\designs"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExtendedLengthForm(c.plain), c.extended) << WideToAnsi(c.plain);
        EXPECT_EQ(ExtendedLengthForm(c.extended), c.extended) << "given already: " << WideToAnsi(c.extended);
        EXPECT_EQ(WithoutExtendedLengthPrefix(c.extended), c.plain) << WideToAnsi(c.extended);
        EXPECT_EQ(WithoutExtendedLengthPrefix(c.plain), c.plain) << WideToAnsi(c.plain);
    }
}

}  // namespace
