// Date-time values, file times, and the plain sleep.
#include "win32/FileTimes.h"
#include "win32/LocalTime.h"
#include "win32/Threads.h"

#include "TempDrive.h"

#include <gtest/gtest.h>

#include <chrono>
#include <tuple>

namespace {

using namespace win32;

TEST(EncodeDateTime, CountsDaysFrom30December1899)
{
    EXPECT_DOUBLE_EQ(EncodeDateTime(1899, 12, 30, 0, 0, 0, 0), 0.0);
    EXPECT_DOUBLE_EQ(EncodeDateTime(1900, 1, 1, 12, 0, 0, 0), 2.5);
    EXPECT_DOUBLE_EQ(EncodeDateTime(1970, 1, 1, 0, 0, 0, 0), 25569.0);
    EXPECT_DOUBLE_EQ(EncodeDateTime(2000, 3, 1, 6, 0, 0, 0), 36586.25);
    EXPECT_DOUBLE_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), -1.25);
    EXPECT_NEAR(EncodeDateTime(2026, 12, 15, 23, 59, 59, 999) - EncodeDateTime(2026, 12, 15, 0, 0, 0, 0),
                (86400000.0 - 1) / 86400000.0, 1e-9);
}

TEST(DecodeDateTime, GivesBackTheDateAndTimeThatWereEncoded)
{
    const DateTimeParts cases[] = {
        {1899, 12, 30, 0, 0, 0, 0},   {1899, 12, 29, 6, 0, 0, 0},      {1900, 2, 28, 12, 30, 15, 250},
        {2000, 2, 29, 23, 59, 59, 999}, {2026, 12, 15, 18, 19, 26, 1}, {1600, 3, 1, 1, 2, 3, 4},
    };
    for (const DateTimeParts& in : cases) {
        const DateTimeParts out =
            DecodeDateTime(EncodeDateTime(in.year, in.month, in.day, in.hour, in.minute, in.second, in.millisecond));
        EXPECT_EQ(std::tie(out.year, out.month, out.day, out.hour, out.minute, out.second, out.millisecond),
                  std::tie(in.year, in.month, in.day, in.hour, in.minute, in.second, in.millisecond))
            << in.year << "-" << in.month << "-" << in.day << " " << in.hour << ":" << in.minute << ":" << in.second
            << "." << in.millisecond;
    }
}

TEST(FileTimes, ANewFileWasBornNowAndAMissingOneLeavesTheTimesAsTheyWere)
{
    testing_support::TempDrive drive;
    testing_support::WriteFile(drive.Host("f"));
    FileTimes times;
    ASSERT_TRUE(GetFileTimesW(drive.Windows("f"), times));
    EXPECT_NEAR(times.Creation, Now(), 5.0 / 86400.0) << "born just now";
    EXPECT_NEAR(times.LastWrite, Now(), 5.0 / 86400.0);

    FileTimes untouched{1, 2, 3};
    EXPECT_FALSE(GetFileTimesW(drive.Windows("missing"), untouched));
    EXPECT_EQ(untouched.Creation, 1);
    EXPECT_EQ(untouched.LastWrite, 2);
    EXPECT_EQ(untouched.LastAccess, 3);
}

TEST(Threads, SleepWaits)
{
    const auto start = std::chrono::steady_clock::now();
    Sleep(50);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
}

}  // namespace
