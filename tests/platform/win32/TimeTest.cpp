// Date-time values, file times, the thread identifier and the plain sleep.
#include "win32/FileTimes.h"
#include "win32/LocalTime.h"
#include "win32/Threads.h"

#include "TempDrive.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>

namespace {

using namespace win32;

class LocalTimeInUtc : public testing::Test {
protected:
    void SetUp() override
    {
        if (const char* zone = std::getenv("TZ")) saved_ = zone;
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
    void TearDown() override
    {
        if (saved_) {
            ::setenv("TZ", saved_->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }

private:
    std::optional<std::string> saved_;
};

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

TEST_F(LocalTimeInUtc, NowIsTheClockToTheMillisecond)
{
    const double before = 25569.0 + static_cast<double>(std::time(nullptr)) / 86400.0;
    const TDateTime now = Now();
    EXPECT_NEAR(now, before, 2.0 / 86400.0);
    const double milliseconds = now * 86400000.0;
    EXPECT_NEAR(milliseconds, std::round(milliseconds), 1e-3);
}

TEST_F(LocalTimeInUtc, FileTimesAreTheEntrysOwnInLocalTime)
{
    testing_support::TempDrive drive;
    testing_support::WriteFile(drive.Host("f"));
    const timespec stamps[2] = {{86400 * 10 + 1, 250000000}, {86400 * 20, 999999999}};
    ASSERT_EQ(::utimensat(AT_FDCWD, drive.Host("f").c_str(), stamps, 0), 0);

    FileTimes times;
    ASSERT_TRUE(GetFileTimesW(drive.Windows("f"), times));
    EXPECT_NEAR(times.LastAccess, 25579.0 + 1.25 / 86400.0, 1e-9);
    EXPECT_NEAR(times.LastWrite, 25589.0 + 999.0 / 86400000.0, 1e-9);
    EXPECT_NEAR(times.Creation, Now(), 5.0 / 86400.0) << "born just now";

    FileTimes untouched{1, 2, 3};
    EXPECT_FALSE(GetFileTimesW(drive.Windows("missing"), untouched));
    EXPECT_EQ(untouched.Creation, 1);
    EXPECT_EQ(untouched.LastWrite, 2);
    EXPECT_EQ(untouched.LastAccess, 3);
}

TEST(Threads, IdentifierIsTheKernelsAndSleepWaits)
{
    EXPECT_EQ(GetCurrentThreadId(), static_cast<DWORD>(::getpid())) << "the main thread's id is the process id";
    const auto start = std::chrono::steady_clock::now();
    Sleep(50);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
}

}  // namespace
