// Reading the switches: every spelling that Windows installers accept, each malformed word refused, and the help.
#include "SetupExitCode.h"
#include "SetupSwitches.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using Words = std::vector<std::string>;

struct ReadCase {
    Words words;
    SetupMode mode;
    std::optional<std::string> folder, logFile;
    bool help;
};

TEST(SetupSwitches, AreReadInAnyCaseWithEitherPrefixAndQuotesDropped)
{
    const std::string target = "D:\\Designs\\Tamborels";
    const ReadCase cases[] = {
        {{}, SetupMode::Attended, std::nullopt, std::nullopt, false},
        {{"/SILENT"}, SetupMode::Silent, std::nullopt, std::nullopt, false},
        {{"-verysilent"}, SetupMode::VerySilent, std::nullopt, std::nullopt, false},
        {{"/VerySilent", "/silent"}, SetupMode::VerySilent, std::nullopt, std::nullopt, false},
        {{"/DIR=" + target}, SetupMode::Attended, target, std::nullopt, false},
        {{"/dir=\"" + target + "\"", "-Log=\"C:\\My Logs\\setup.log\""}, SetupMode::Attended, target,
         "C:\\My Logs\\setup.log", false},
        {{"/DIR=/srv/pack drive/", "/DIR=E:\\Later"}, SetupMode::Attended, "E:\\Later", std::nullopt, false},
        {{"/?"}, SetupMode::Attended, std::nullopt, std::nullopt, true},
        {{"-HELP", "/SILENT"}, SetupMode::Silent, std::nullopt, std::nullopt, true},
    };
    for (const ReadCase& c : cases) {
        const ReadSwitches read = ReadSetupSwitches(c.words);
        const std::string label = testing::PrintToString(c.words);
        EXPECT_EQ(read.problem, "") << label;
        EXPECT_EQ(read.switches.mode, c.mode) << label;
        EXPECT_EQ(read.switches.folder, c.folder) << label;
        EXPECT_EQ(read.switches.logFile, c.logFile) << label;
        EXPECT_EQ(read.switches.help, c.help) << label;
    }
}

TEST(SetupSwitches, EachWordNotUnderstoodIsNamedWithWhatToDo)
{
    const struct {
        Words words;
        std::string named;
    } cases[] = {
        {{"/QUIET"}, "Unknown switch: /QUIET"},
        {{"install"}, "\"install\" is not a switch"},
        {{"/"}, "\"/\" is not a switch"},
        {{"/DIR"}, "The switch /DIR needs a value"},
        {{"/DIR="}, "The switch /DIR= needs a value"},
        {{"/LOG=\"\""}, "The switch /LOG=\"\" needs a value"},
        {{"/SILENT=yes"}, "The switch /SILENT takes no value"},
        {{"/VERYSILENT", "/DIRECTORY=D:\\x"}, "Unknown switch: /DIRECTORY=D:\\x"},
    };
    for (const auto& c : cases) {
        const ReadSwitches read = ReadSetupSwitches(c.words);
        EXPECT_NE(read.problem.find(c.named), std::string::npos) << read.problem;
        EXPECT_NE(read.problem.find("Start the setup with /? to see its switches."), std::string::npos) << read.problem;
    }
    // What could be read still counts: a silent run with a misspelt switch stays silent.
    EXPECT_EQ(ReadSetupSwitches({"/VERYSILENT", "/DIRECTORY=D:\\x"}).switches.mode, SetupMode::VerySilent);
}

TEST(SetupSwitches, TheHelpListsEverySwitchAndEveryExitCode)
{
    const std::string help = SetupHelpText();
    for (const char* name : {"/SILENT", "/VERYSILENT", "/DIR=\"folder\"", "/LOG=\"file\"", "/?", "/HELP"}) {
        EXPECT_NE(help.find(name), std::string::npos) << name;
    }
    for (int code = 0; code <= 6; ++code) {
        const std::string line = std::to_string(code) + "  " + MeaningOf(static_cast<SetupExitCode>(code)) + "\n";
        EXPECT_NE(help.find(line), std::string::npos) << line;
    }
}

}  // namespace
