// The real setup ended the hard way while its tar unpacks (SIGKILL on Linux, TerminateProcess on Windows): tar ends
// with it, and the next run installs the pack over what was left.
#include "BesideProgram.h"
#include "Packs.h"
#include "ProgramProcess.h"
#include "Receipts.h"
#include "SystemTar.h"
#include "TempDrive.h"

#include "win32/Environment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using fixtures::Entry;
using fixtures::File;
using testing_support::ReadFile;
using testing_support::TempDrive;
using namespace std::chrono_literals;

#if defined(_WIN32)
const char* const SetupProgram = "tamborels-setup.exe";
const char* const SetupLibrary = "TavrelLib10.dll";
const char* const GatedTar = "gated_tar.exe";
const char* const TarName = "tar.exe";
#else
const char* const SetupProgram = "tamborels-setup";
const char* const SetupLibrary = "libTavrelLib10.so";
const char* const GatedTar = "gated_tar";
const char* const TarName = "tar";
#endif

const std::string Library = "Mervadex/Library/Tamborels";
const std::string LibraryText = "D:\\Mervadex\\Library\\Tamborels";
const std::vector<Entry> OldContent{File("old.jpg", "old jpeg"), File("COVER.JPG", "old cover"),
                                    File("Masks/square.png", "old mask")};

std::map<std::string, std::string> Merge(std::map<std::string, std::string> first,
                                         const std::map<std::string, std::string>& second)
{
    first.insert(second.begin(), second.end());
    return first;
}

std::map<std::string, std::string> AsFiles(const std::vector<Entry>& entries)
{
    std::map<std::string, std::string> files;
    for (const Entry& entry : entries) files[entry.path] = entry.content;
    return files;
}

// The variable that tells gated_tar its gate folder, set for the programs started while the object lives.
class GateVariable {
public:
    explicit GateVariable(const fs::path& gate) { win32::SetEnvironmentVariableW(Name, gate.u16string()); }
    ~GateVariable() { win32::SetEnvironmentVariableW(Name, std::nullopt); }
    GateVariable(const GateVariable&) = delete;
    GateVariable& operator=(const GateVariable&) = delete;

private:
    static constexpr const char16_t* Name = u"TAMBORELS_TEST_TAR_GATE";
};

// The process id that gated_tar gives once it runs; none when the setup ended first or a minute passed.
std::optional<unsigned long> TarStarted(testing_support::ProgramProcess& setup, const fs::path& gate)
{
    for (int round = 0; round < 1200; ++round) {
        if (fs::exists(gate / "started")) return std::stoul(ReadFile(gate / "started"));
        if (setup.Wait(50ms) != -1) return std::nullopt;
    }
    return std::nullopt;
}

// Drive D: with an old installation in the library folder, and on S: a setup folder of the real program
// with one pack and gated_tar as its tar.
class TarLifetime : public testing::Test {
protected:
    TarLifetime()
    {
        fixtures::Write(target_.Host(Library), OldContent);
        const fixtures::SetupFolder setup(setupFolder_, false);
        setup.AddArchive("pack.tar", fixtures::Pack("A"));
        for (const char* file : {SetupProgram, SetupLibrary}) {
            fs::copy_file(testing_support::BesideProgram(file), setupFolder_ / file);
        }
        fs::create_directories(setupFolder_ / "bin");
        fs::copy_file(testing_support::BesideProgram(GatedTar), setupFolder_ / "bin" / TarName);
        fs::create_directories(gate_);
    }

    testing_support::ProgramProcess StartSetup(const std::string& log) const
    {
        return testing_support::ProgramProcess(setupFolder_ / SetupProgram,
                                               {"/VERYSILENT", "/DIR=" + LibraryText, "/LOG=S:\\" + log});
    }

    // The host's own tar in place of gated_tar.
    void RealTar() const
    {
        fs::remove(setupFolder_ / "bin" / TarName);
        fixtures::PlaceTar(setupFolder_ / "bin");
    }

    const TempDrive target_{'D'};
    const TempDrive setupDrive_{'S'};
    const fs::path setupFolder_ = setupDrive_.Host("setup");
    const fs::path gate_ = setupDrive_.Host("gate");
};

TEST_F(TarLifetime, ASetupKilledWhileTarUnpacksTakesTarWithItAndTheNextRunInstallsThePack)
{
    {
        const GateVariable variable(gate_);
        testing_support::ProgramProcess first = StartSetup("first.log");
        const std::optional<unsigned long> tarId = TarStarted(first, gate_);
        ASSERT_TRUE(tarId) << "the first run's tar never ran";
        testing_support::ProcessWatch tar(*tarId);
        first.Kill();
        // A bound on waiting, not a measure of speed: a tar that outlives the setup never ends by itself.
        const bool tarEnded = tar.EndsWithin(1s);
        if (!tarEnded) tar.Kill();
        EXPECT_TRUE(tarEnded) << "tar runs on after the setup that started it was killed";
    }
    // A tar that lived on would write into the unpacking folder now.
    testing_support::WriteFile(gate_ / "open");

    RealTar();
    testing_support::ProgramProcess second = StartSetup("second.log");
    EXPECT_EQ(second.Wait(120s), 0) << ReadFile(setupDrive_.Host("second.log"));

    EXPECT_FALSE(fs::exists(target_.Host(Library + "/.tamborels-unpacking"))) << "the leftover unpacking folder stays";
    EXPECT_EQ(installer_testing::PlacedContents(target_.Root()),
              Merge(fixtures::Under(Library, fixtures::LibraryContent("A")),
                    fixtures::Under(Library + "_OLD", AsFiles(OldContent))));
    EXPECT_EQ(installer_testing::ReceiptsOf(fixtures::Contents(target_.Root())).size(), 1U) << "the pack's receipt";
}

}  // namespace
