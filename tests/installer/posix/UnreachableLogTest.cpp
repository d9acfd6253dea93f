// Install logs whose host path no drive reaches (Z: mapped to a folder of its own): refused before anything is touched, whatever they lead to.
#include "UnattendedSetupFixture.h"

#include "Links.h"
#include "ParamLabel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace unattended_testing {
namespace {

// What stands at the log's host path, outside every drive.
enum class Outside { PlainFile, LinkTo, ChainOfTwoTo, HardLinkTo };

struct UnreachableLogCase {
    const char* label;
    Outside kind;
    std::string leadsTo;  // under drive D:
};

class UnreachableLog : public UnattendedSetup, public testing::WithParamInterface<UnreachableLogCase> {
protected:
    UnreachableLog()
    {
        char pattern[] = "/tmp/tamborels-outside-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("no folder outside the drives");
        outside_ = pattern;
    }
    ~UnreachableLog() override { testing_support::RemoveTree(outside_); }

    // The log's host path, with what the case puts there.
    std::string PlantLog(const UnreachableLogCase& c) const
    {
        const fs::path log = outside_ / "install.log";
        switch (c.kind) {
        case Outside::PlainFile: testing_support::WriteFile(log, "an older log\n"); break;
        case Outside::LinkTo: fs::create_symlink(D().Host(c.leadsTo), log); break;
        case Outside::ChainOfTwoTo:
            fs::create_symlink(D().Host(c.leadsTo), outside_ / "first.log");
            fs::create_symlink(outside_ / "first.log", log);
            break;
        case Outside::HardLinkTo: fs::create_hard_link(D().Host(c.leadsTo), log); break;
        }
        return log.string();
    }

private:
    fs::path outside_;
    // Z: is no longer the host's root, so the folder above lies under no drive.
    TempDrive z_{'Z'};
};

TEST_P(UnreachableLog, IsRefusedBeforeAnythingIsTouched)
{
    const UnreachableLogCase& c = GetParam();
    OldInstallation(Library, {File("cover.jpg", "old cover"), File("Masks/fine/star.png", "old star")});
    fixtures::Write(D().Host(Library), {fixtures::Folder(".tamborels-unpacking")});
    AddPack("pack.tar", "A");
    const std::string log = PlantLog(c);
    const std::map<std::string, std::string> before = DriveD();

    const Started started = Start({"/VERYSILENT", "/LOG=" + log});

    EXPECT_EQ(started.exitCode, 5);
    EXPECT_EQ(DriveD(), before) << "nothing moved, and nothing written through the log";
    EXPECT_NE(started.standardError.find("The install log " + log +
                                         " cannot be followed to the file it really is (The specified path is "
                                         "invalid (error 161)), so the setup cannot tell whether the installation would move "
                                         "or replace it."),
              std::string::npos)
        << started.standardError;
}

INSTANTIATE_TEST_SUITE_P(
    Logs, UnreachableLog,
    testing::Values(UnreachableLogCase{"aPlainFile", Outside::PlainFile, {}},
                    UnreachableLogCase{"aLinkToAJpegFile", Outside::LinkTo, Library + "/cover.jpg"},
                    UnreachableLogCase{"aLinkToAMask", Outside::LinkTo, Library + "/Masks/fine/star.png"},
                    UnreachableLogCase{"aChainOfTwoLinksToAJpegFile", Outside::ChainOfTwoTo, Library + "/cover.jpg"},
                    UnreachableLogCase{"aHardLinkToAJpegFile", Outside::HardLinkTo, Library + "/cover.jpg"},
                    UnreachableLogCase{"aLinkIntoMasksThatLeadsNowhere", Outside::LinkTo, Library + "/Masks/new.log"},
                    UnreachableLogCase{"aLinkIntoALeftoverUnpackingFolder", Outside::LinkTo,
                                       Library + "/.tamborels-unpacking/install.log"}),
    testing_support::NamedByLabel());

}  // namespace
}  // namespace unattended_testing
