// The setup's own tar proven startable as the run would start it, with nothing of it run and no process of it left behind.
#include "PackLayout.h"

#include "Packs.h"
#include "Processes.h"
#include "SystemTar.h"
#include "TempDrive.h"

#include "win32/Process.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using testing_support::TempDrive;

TEST(TarStartCheck, TheSetupsTarWouldStartAndNothingOfItRuns)
{
    const TempDrive target('D');
    const TempDrive setupDrive('S');
    const fixtures::SetupFolder setup(setupDrive.Host("setup"));
    // What a tar that ran would unpack, where it would unpack it.
    fixtures::MakeArchive(target.Host("pack.tar"), fixtures::Pack("A"));
    const std::string tar = fixtures::SystemTar().filename().string();

    EXPECT_TRUE(win32::ProgramWouldStart(TarCommandLine("S:\\setup\\", "pack.tar"), "D:\\"));

    EXPECT_EQ(testing_support::ChildProcessesNamed(tar), 0) << "no " << tar << " is left behind";
    EXPECT_FALSE(fs::exists(target.Host("mx5300alfa"))) << "nothing of tar ran";
}

}  // namespace
