// The window station on every host: visible where the tests run, hidden while the seam says so.
#include "win32/FaultSeam.h"
#include "win32/WindowStation.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowStation, IsVisibleUnlessTheSeamHidesIt)
{
    EXPECT_TRUE(win32::ProcessWindowStationVisible());
    win32::HideWindowStation(true);
    const bool hidden = !win32::ProcessWindowStationVisible();
    win32::HideWindowStation(false);
    EXPECT_TRUE(hidden);
    EXPECT_TRUE(win32::ProcessWindowStationVisible());
}

}  // namespace
