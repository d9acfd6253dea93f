// Local time on Linux hosts: the clock and the time zone, stat times to the millisecond, the thread identifier.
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
}

TEST(Threads, IdentifierIsTheKernels)
{
    EXPECT_EQ(GetCurrentThreadId(), static_cast<DWORD>(::getpid())) << "the main thread's id is the process id";
}

}  // namespace
