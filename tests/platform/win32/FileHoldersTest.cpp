// The programs that hold a file, named: the holder of another process, nobody for a file only this process or
// nobody holds, and the path's error for a missing one.
#include "win32/FileHolders.h"

#include "win32/LastError.h"

#include "FileHolder.h"
#include "TempDrive.h"
#include "Wine.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace win32;
using testing_support::FileHolder;
using testing_support::TempDrive;
using testing_support::WriteFile;

using Names = std::vector<std::string>;

// The holder is named whether it shares every access or none, and no more once it has ended. Wine's
// Restart Manager tells of no holder at all: there the call must still succeed and name nobody else.
TEST(ProgramsHolding, NamesTheProgramThatHoldsTheFileWhileItHoldsIt)
{
    const TempDrive drive;
    WriteFile(drive.Host("held.jpg"), "held");
    for (const bool sharesNothing : {false, true}) {
        SCOPED_TRACE(sharesNothing ? "a holder sharing nothing" : "a holder sharing everything");
        FileHolder holder(drive.Host("held.jpg"), {.sharesNothing = sharesNothing, .letsGoAfter = std::nullopt});
        SetLastError(ErrorInvalidHandle);
        const Names names = ProgramsHolding(drive.Windows("held.jpg"));
        EXPECT_EQ(GetLastError(), ErrorSuccess);
        for (const std::string& name : names) EXPECT_EQ(name, testing_support::HolderProgramName());
        if (!testing_support::UnderWine()) {
            EXPECT_EQ(names, Names{testing_support::HolderProgramName()});
        }

        holder.Release();
        EXPECT_EQ(ProgramsHolding(drive.Windows("held.jpg")), Names{}) << "the holder has ended";
        EXPECT_EQ(GetLastError(), ErrorSuccess);
    }
    EXPECT_EQ(testing_support::ReadFile(drive.Host("held.jpg")), "held");
}

// Nobody else is named for a file that nobody holds, or that only this process holds.
TEST(ProgramsHolding, NamesNobodyForAFileThatOnlyThisProcessHolds)
{
    const TempDrive drive;
    WriteFile(drive.Host("free.jpg"), "free");
    SetLastError(ErrorInvalidHandle);
    EXPECT_EQ(ProgramsHolding(drive.Windows("free.jpg")), Names{});
    EXPECT_EQ(GetLastError(), ErrorSuccess);

    const std::ifstream ours(drive.Host("free.jpg"));
    ASSERT_TRUE(ours.is_open());
    SetLastError(ErrorInvalidHandle);
    EXPECT_EQ(ProgramsHolding(drive.Windows("free.jpg")), Names{});
    EXPECT_EQ(GetLastError(), ErrorSuccess);
}

TEST(ProgramsHolding, NamesNobodyWithThePathsErrorForAMissingFile)
{
    const TempDrive drive;
    const struct {
        WideString path;
        DWORD error;
    } cases[] = {
        {drive.Windows("missing.jpg"), ErrorFileNotFound},
        {drive.Windows("missing\\file.jpg"), ErrorPathNotFound},
        {u"", ErrorPathNotFound},
    };
    for (const auto& [path, error] : cases) {
        SetLastError(ErrorSuccess);
        EXPECT_EQ(ProgramsHolding(path), Names{}) << testing::PrintToString(path);
        EXPECT_EQ(GetLastError(), error) << testing::PrintToString(path);
    }
}

}  // namespace
