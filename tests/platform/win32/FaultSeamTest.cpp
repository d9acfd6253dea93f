// The seam's failures planted after calls that go through: which call of a series fails, which go on, and that each try counts; a size planted for a file's next open.
#include "win32/FaultSeam.h"

#include "win32/CodePage.h"
#include "win32/FileContent.h"
#include "win32/FileOperations.h"
#include "win32/HeldFiles.h"
#include "win32/LastError.h"
#include "win32/OutputFile.h"
#include "win32/Process.h"

#include "BesideProgram.h"
#include "RecordingWaiter.h"
#include "TempDrive.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace win32;
using testing_support::RecordingWaiter;
using testing_support::TempDrive;
using testing_support::WriteFile;

class FailCallsAfterTest : public testing::Test {
protected:
    void SetUp() override { previous_ = SetHeldFileWaiter(nullptr); }
    void TearDown() override
    {
        FailNextCalls(FileService::Move, 0, ErrorSuccess);
        FailNextCalls(FileService::Delete, 0, ErrorSuccess);
        FailNextCalls(FileService::Write, 0, ErrorSuccess);
        FailNextCalls(FileService::WaitForProcess, 0, ErrorSuccess);
        SetHeldFileWaiter(previous_);
    }

    // Moves a.jpg to b.jpg and back, `calls` times in all: "m" for each move made, "f<error>" for
    // each that failed and left the file where it was.
    std::string Series(int calls)
    {
        WriteFile(drive.Host("a.jpg"), "moved");
        std::string told;
        for (int call = 0; call < calls; ++call) {
            const bool there = fs::exists(drive.Host("a.jpg"));
            const std::string from = there ? "a.jpg" : "b.jpg";
            const std::string to = there ? "b.jpg" : "a.jpg";
            if (MoveFileW(drive.Windows(from), drive.Windows(to))) {
                told += "m";
            } else {
                told += "f" + std::to_string(GetLastError());
                if (!fs::exists(drive.Host(from)) || fs::exists(drive.Host(to))) told += "(moved all the same)";
            }
            told += " ";
        }
        fs::remove(drive.Host("a.jpg"));
        fs::remove(drive.Host("b.jpg"));
        return told;
    }

    TempDrive drive;

private:
    HeldFileWaiter* previous_ = nullptr;
};

// Every place of the failures in a series of six moves: the calls before them go through, the
// failures fail each call as the seam's error, and the calls after them go through again.
TEST_F(FailCallsAfterTest, FailsTheCallsAfterThoseItLetsThrough)
{
    for (int skip = 0; skip <= 4; ++skip) {
        for (int count = 0; count <= 2; ++count) {
            SCOPED_TRACE("skip " + std::to_string(skip) + ", count " + std::to_string(count));
            FailCallsAfter(FileService::Move, skip, count, ErrorWriteProtect);
            std::string expected;
            for (int call = 0; call < 6; ++call) {
                const bool fails = call >= skip && call < skip + count;
                expected += fails ? "f" + std::to_string(ErrorWriteProtect) + " " : "m ";
            }
            EXPECT_EQ(Series(6), expected);
        }
    }
}

// The calls of other services neither count nor fail.
TEST_F(FailCallsAfterTest, CountsTheCallsOfItsServiceAlone)
{
    FailCallsAfter(FileService::Move, 1, 1, ErrorWriteProtect);
    for (int i = 0; i < 3; ++i) {
        WriteFile(drive.Host("other.jpg"), "deleted");
        EXPECT_TRUE(DeleteFileW(drive.Windows("other.jpg"))) << "delete " << i;
    }

    EXPECT_EQ(Series(3), "m f" + std::to_string(ErrorWriteProtect) + " m ");
}

// A later planting takes the place of what is left of an earlier one, either way round.
TEST_F(FailCallsAfterTest, TakesThePlaceOfAnEarlierPlanting)
{
    const std::string refused = "f" + std::to_string(ErrorWriteProtect) + " ";
    FailCallsAfter(FileService::Move, 1, 2, ErrorAccessDenied);
    FailNextCalls(FileService::Move, 1, ErrorWriteProtect);
    EXPECT_EQ(Series(3), refused + "m m ");

    FailNextCalls(FileService::Move, 3, ErrorAccessDenied);
    FailCallsAfter(FileService::Move, 2, 1, ErrorWriteProtect);
    EXPECT_EQ(Series(4), "m m " + refused + "m ");

    FailCallsAfter(FileService::Move, 1, 5, ErrorWriteProtect);
    FailNextCalls(FileService::Move, 0, ErrorSuccess);
    EXPECT_EQ(Series(3), "m m m ");
}

// Calls let through with no failure after them would hold nothing: they are not kept waiting for one.
TEST_F(FailCallsAfterTest, LetsNothingThroughWithoutAFailureAfterIt)
{
    FailCallsAfter(FileService::Move, 2, 0, ErrorWriteProtect);
    FailNextCalls(FileService::Delete, 1, ErrorWriteProtect);
    EXPECT_EQ(Series(4), "m m m m ");
    WriteFile(drive.Host("other.jpg"), "kept");
    EXPECT_FALSE(DeleteFileW(drive.Windows("other.jpg")));
    EXPECT_EQ(GetLastError(), ErrorWriteProtect);
}

// Each try counts: a holder's error planted after one call is waited out by the retries, which the
// failures take up one by one, and the call after it goes through at once.
TEST_F(FailCallsAfterTest, CountsEachTryOfACallThatWaitsOutAHolder)
{
    RecordingWaiter waiter;
    SetHeldFileWaiter(&waiter);
    FailCallsAfter(FileService::Move, 1, 3, ErrorSharingViolation);

    EXPECT_EQ(Series(3), "m m m ");

    EXPECT_EQ(waiter.pauses.size(), 3u) << "the second call's first try and two retries failed";
    for (const WideString& path : waiter.paths) EXPECT_TRUE(path.ends_with(u"b.jpg")) << "the second call's file";
    EXPECT_TRUE(waiter.stillHeld.empty());
    SetHeldFileWaiter(nullptr);
}

// A write that the seam fails takes half of its bytes first, as a volume that runs full midway;
// a flush fails whole. The calls after it go through.
TEST_F(FailCallsAfterTest, AnOutputFileRunsFullHalfwayThroughAWrite)
{
    {
        const std::unique_ptr<OutputFile> file = CreateOutputFile(drive.Windows("out.txt"));
        ASSERT_TRUE(file);
        FailCallsAfter(FileService::Write, 1, 1, ErrorDiskFull);
        EXPECT_TRUE(file->Write("ab"));
        EXPECT_FALSE(file->Write("cdef"));
        EXPECT_EQ(GetLastError(), ErrorDiskFull);
        EXPECT_TRUE(file->Write("g"));
        FailNextCalls(FileService::Write, 1, ErrorDiskFull);
        EXPECT_FALSE(file->Flush());
        EXPECT_EQ(GetLastError(), ErrorDiskFull);
        EXPECT_TRUE(file->Flush());
    }
    EXPECT_EQ(testing_support::ReadFile(drive.Host("out.txt")), "abcdg");
}

// A wait and an exit code that the seam fails tell nothing of the program, which runs on; the calls
// after them see it as it is.
TEST_F(FailCallsAfterTest, AWaitAndAnExitCodeFailWithoutEndingTheProgram)
{
#if defined(_WIN32)
    const char* const program = "show_arguments.exe";
#else
    const char* const program = "show_arguments";
#endif
    STARTUPINFOA startup;
    PROCESS_INFORMATION started;
    ASSERT_TRUE(CreateProcessWithArguments(testing_support::BesideProgram(program).string(), {}, {}, 0,
                                           win32::WideToAnsi(drive.Windows("")), startup, started));
    FailNextCalls(FileService::WaitForProcess, 2, ErrorInvalidHandle);
    EXPECT_EQ(WaitForSingleObject(started.hProcess, 60000), WaitFailed);
    EXPECT_EQ(GetLastError(), ErrorInvalidHandle);
    DWORD exitCode = 7;
    EXPECT_FALSE(GetExitCodeProcess(started.hProcess, exitCode));
    EXPECT_EQ(GetLastError(), ErrorInvalidHandle);
    EXPECT_EQ(exitCode, 7u);

    EXPECT_EQ(WaitForSingleObject(started.hProcess, 60000), WaitObject0);
    EXPECT_TRUE(GetExitCodeProcess(started.hProcess, exitCode));
    EXPECT_EQ(exitCode, 0u);
}

// A size planted for a file is what its next open for its content reads, whatever the file holds,
// and every byte is read all the same; the open after it reads the file's own size.
TEST(ReportSizeAtNextOpen, MakesTheNextOpenReadTheFileShortOnce)
{
    const TempDrive drive;
    WriteFile(drive.Host("grown.jpg"), "a rose!");
    ASSERT_TRUE(ReportSizeAtNextOpen(drive.Windows("grown.jpg"), 6));

    const auto planted = OpenFileContent(drive.Windows("grown.jpg"));
    ASSERT_NE(planted, nullptr);
    EXPECT_EQ(planted->Size(), 6u);
    std::uint8_t bytes[16] = {};
    EXPECT_EQ(planted->Read(bytes, sizeof bytes), 7);
    const auto own = OpenFileContent(drive.Windows("grown.jpg"));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->Size(), 7u);
    EXPECT_FALSE(ReportSizeAtNextOpen(drive.Windows("missing.jpg"), 6));
}

}  // namespace
