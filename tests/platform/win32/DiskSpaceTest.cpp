// The room on a folder's volume: its free file entries as the seam reports them, and a volume that cannot be asked.
#include "win32/DiskSpace.h"
#include "win32/FaultSeam.h"
#include "win32/LastError.h"

#include "TempDrive.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace {

using namespace win32;
using testing_support::TempDrive;

class FreeFileEntries : public testing::Test {
protected:
    void TearDown() override { ReportFreeFileEntries(std::nullopt); }

    TempDrive drive;
};

// What the seam reports stands for the volume's own figure, a table nearly full or full among them,
// until it is cleared; the bytes stay the volume's.
TEST_F(FreeFileEntries, AreWhatTheSeamReportsUntilItIsCleared)
{
    std::optional<std::uint64_t> own;
    ASSERT_TRUE(GetFreeFileEntries(drive.Windows(), own)) << GetLastError();
    std::uint64_t freeBefore = 0;
    std::uint64_t total = 0;
    std::uint64_t totalFree = 0;
    ASSERT_TRUE(GetDiskFreeSpaceExW(drive.Windows(), freeBefore, total, totalFree)) << GetLastError();

    for (const std::uint64_t reported : {std::uint64_t{3}, std::uint64_t{0}, std::uint64_t{1} << 40}) {
        ReportFreeFileEntries(reported);
        std::optional<std::uint64_t> entries;
        ASSERT_TRUE(GetFreeFileEntries(drive.Windows(), entries)) << reported;
        EXPECT_EQ(entries, reported);
        std::uint64_t freeBytes = 0;
        ASSERT_TRUE(GetDiskFreeSpaceExW(drive.Windows(), freeBytes, total, totalFree));
        EXPECT_NE(freeBytes, 0U) << "the bytes are the volume's, not the entries reported";
    }

    ReportFreeFileEntries(std::nullopt);
    std::optional<std::uint64_t> again = 7;
    ASSERT_TRUE(GetFreeFileEntries(drive.Windows(), again));
    // The volume's own figure moves as other programs make and remove files; whether it has one does not.
    EXPECT_EQ(again.has_value(), own.has_value());
}

// A folder that is not there cannot be asked about its volume, whatever the seam reports, and fails
// as GetDiskFreeSpaceExW does; the figure given before is left as it was.
TEST_F(FreeFileEntries, AreNotToldForAFolderThatIsNotThere)
{
    const struct {
        const char* folder;
        DWORD error;
    } cases[] = {
        {"missing", ErrorFileNotFound},
        {"missing\\below", ErrorPathNotFound},
    };
    for (const bool seamSet : {false, true}) {
        if (seamSet) ReportFreeFileEntries(3);
        for (const auto& [missing, error] : cases) {
            SCOPED_TRACE(testing::Message() << missing << (seamSet ? ", seam set" : ""));
            std::uint64_t freeBytes = 0;
            std::uint64_t total = 0;
            std::uint64_t totalFree = 0;
            SetLastError(ErrorSuccess);
            EXPECT_FALSE(GetDiskFreeSpaceExW(drive.Windows(missing), freeBytes, total, totalFree));
            const DWORD spaceError = GetLastError();

            std::optional<std::uint64_t> entries = 5;
            SetLastError(ErrorSuccess);
            EXPECT_FALSE(GetFreeFileEntries(drive.Windows(missing), entries));
            EXPECT_EQ(GetLastError(), error);
            EXPECT_EQ(spaceError, error);
            EXPECT_EQ(entries, 5U);
        }
    }
    SetLastError(ErrorSuccess);
    std::optional<std::uint64_t> entries;
    EXPECT_FALSE(GetFreeFileEntries(u"", entries));
    EXPECT_EQ(GetLastError(), ErrorPathNotFound);
}

}  // namespace
