// Whether the tests run under Wine, for the few rules Wine keeps otherwise than Windows.
#pragma once

namespace testing_support {

// True under Wine, false on Windows and on Linux.
bool UnderWine();

}  // namespace testing_support

// At the top of a test that Wine cannot hold: skips it there, saying why in one line.
#define TAMBORELS_NOT_UNDER_WINE(why) \
    if (testing_support::UnderWine()) GTEST_SKIP() << "Wine " << why
