// The pack staged in the private folder, called as the run calls it, with the setup's windows up.
#include "PackStage.h"

#include "HolderWait.h"

#include "HostileTar.h"
#include "Packs.h"
#include "SetupWindows.h"
#include "TarGate.h"
#include "TempDrive.h"

#include "tnt/TntClasses.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A pack's one archive can take many seconds to read. The progress window must not freeze
// meanwhile: the windows are served about every 100 ms while it is read, not only between
// archives. An archive of 150,000 members takes most of a second to check here. Its tar, let go at
// once, unpacks nothing, so that the stage's time is the read's.
TEST(PackStage, ServesTheWindowsWhileItReadsAnArchive)
{
    const testing_support::TempDrive target('D');
    const testing_support::TempDrive setupDrive('S');
    const fixtures::SetupFolder setup(setupDrive.Root(), false);
    const installer_testing::TarGate gate;
    installer_testing::TarGate::PlaceAsTar(setup.Folder() / "bin");
    gate.Open(0);
    fs::create_directories(target.Host("Mervadex/Library/Tamborels"));
    fixtures::WriteTar(setup.Folder() / "pack.tar", [](const auto& add) {
        for (int i = 0; i < 150000; ++i) {
            add(fixtures::TarFile("mx5300alfa/services/tamborels/designs/d" + std::to_string(i) + ".jpg", ""));
        }
    });
    installer_testing::SetupWindows windows;
    TTntStringList archives;
    archives.Add(u"pack.tar");

    const FolderPaths targetFolder = BothForms("D:\\Mervadex\\Library\\Tamborels\\");
    // As in the run: under Wine the folder tar ran in stays held a moment after tar has ended.
    const HolderWait waitingOutHolders;
    const PrivateArea area(targetFolder);

    const Clock::time_point start = Clock::now();
    const StagedPack staged = StagePack(archives, "S:\\", targetFolder, true, std::nullopt, area);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();

    ASSERT_TRUE(staged.refusal.has_value());
    EXPECT_NE(staged.refusal->message.find("did not unpack what the checks read"), std::string::npos)
        << staged.refusal->message;
    // Every 250 ms at least, for time to spare beside the 100 ms.
    EXPECT_GE(windows.Driver().ProcessMessagesCount(), took / 250) << "over a read of " << took << " ms";
}

}  // namespace
