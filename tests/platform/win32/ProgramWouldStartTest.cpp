// ProgramWouldStart on every host: what a start would meet, found without starting anything.
#include "win32/Process.h"

#include "TempDrive.h"

#include "win32/FaultSeam.h"
#include "win32/LastError.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace win32;
using testing_support::TempDrive;

// A command line that can't start, with the code that a real start would leave; the label only
// serves the failure messages.
struct RefusedStartCase {
    const char* label;
    std::string commandLine;
    DWORD error;
};

TEST(ProgramWouldStart, RefusesWhatAStartWouldRefuseWithItsError)
{
    const TempDrive drive;
    testing_support::WriteFile(drive.Host("bin/text.exe"), "this is a text, not a program\n");
    // Gives the owner the right to execute, so that where hosts check it the text is refused for
    // its content and not for a missing permission.
    fs::permissions(drive.Host("bin/text.exe"), fs::perms::owner_all);
    const RefusedStartCase cases[] = {
        {"a missing program", "\"T:\\bin\\none.exe\" xvf \"pack.tar\"", ErrorFileNotFound},
        {"a text where the program belongs", "\"T:\\bin\\text.exe\" xvf \"pack.tar\"", ErrorBadExeFormat},
        {"no program at all", "", ErrorFileNotFound},
    };
    for (const RefusedStartCase& c : cases) {
        // Cleared in each round, since the first and last cases expect the same code and one left
        // over could hide a refusal that set none.
        SetLastError(ErrorSuccess);
        EXPECT_FALSE(ProgramWouldStart(c.commandLine, "T:\\")) << c.label;
        EXPECT_EQ(GetLastError(), c.error) << c.label;
    }
}

// What only Windows refuses (a policy, a virus scanner's quarantine) comes through the seam, once.
TEST(ProgramWouldStart, FailsWithTheErrorThatTheSeamPlants)
{
    const TempDrive drive;
    for (const DWORD planted : {ErrorAccessDisabledByPolicy, ErrorSystemIntegrityPolicyViolation, ErrorVirusInfected}) {
        // Plants one failure for the next start check. The program doesn't exist, so the second
        // call, with the plant used up, must come to the ordinary ErrorFileNotFound. That code
        // differs from all three planted ones, so a round can't pass on what the round before it
        // left.
        FailNextCalls(FileService::StartProgram, 1, planted);
        EXPECT_FALSE(ProgramWouldStart("\"T:\\none.exe\"", "T:\\"));
        EXPECT_EQ(GetLastError(), planted);
        EXPECT_FALSE(ProgramWouldStart("\"T:\\none.exe\"", "T:\\"));
        EXPECT_EQ(GetLastError(), ErrorFileNotFound) << "the seam planted one failure only";
    }
}

}  // namespace
