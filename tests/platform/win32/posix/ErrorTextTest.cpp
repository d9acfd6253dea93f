// Error words on Linux hosts: a code outside the shared table has none of the system's, only its number.
#include "win32/ErrorText.h"

#include <gtest/gtest.h>

namespace {

// Windows words 21 "The device is not ready."; the layer never sets it, and Linux words errno values only.
TEST(HostErrorText, ACodeOutsideTheTableIsASystemErrorWithItsNumber)
{
    EXPECT_EQ(win32::SystemErrorText(21), "system error 21");
}

}  // namespace
