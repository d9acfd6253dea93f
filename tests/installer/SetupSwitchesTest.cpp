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
    bool logInTempFolder = false;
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
        {{"/LOG"}, SetupMode::Attended, std::nullopt, std::nullopt, false, true},
        {{"/LOG=C:\\a.log", "-log"}, SetupMode::Attended, std::nullopt, std::nullopt, false, true},
        {{"/LOG", "/LOG=C:\\a.log"}, SetupMode::Attended, std::nullopt, "C:\\a.log", false, false},
        // What deployment tools pass to any setup: accepted, and nothing changes.
        {{"/VERYSILENT", "/SP-", "/SUPPRESSMSGBOXES", "/norestart", "-NOCANCEL", "/NoCloseApplications"},
         SetupMode::VerySilent, std::nullopt, std::nullopt, false},
    };
    for (const ReadCase& c : cases) {
        const ReadSwitches read = ReadSetupSwitches(c.words);
        const std::string label = testing::PrintToString(c.words);
        EXPECT_EQ(read.problem, "") << label;
        EXPECT_EQ(read.switches.mode, c.mode) << label;
        EXPECT_EQ(read.switches.folder, c.folder) << label;
        EXPECT_EQ(read.switches.logFile, c.logFile) << label;
        EXPECT_EQ(read.switches.help, c.help) << label;
        EXPECT_EQ(read.switches.logInTempFolder, c.logInTempFolder) << label;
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
        {{"/NORESTART=1"}, "The switch /NORESTART takes no value"},
        {{"/SP"}, "Unknown switch: /SP"},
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
    for (const char* name : {"/SILENT", "/VERYSILENT", "/DIR=\"folder\"", "/LOG=\"file\"", "\n/LOG ", "/?", "/HELP",
                             "\n/SP- ", "\n/SUPPRESSMSGBOXES ", "\n/NORESTART ", "\n/NOCANCEL ", "\n/NOCLOSEAPPLICATIONS "}) {
        EXPECT_NE(help.find(name), std::string::npos) << name;
    }
    for (const SetupExitCode code : AllSetupExitCodes) {
        const std::string seen = std::to_string(ExitCodeAsSeen(code));
        const std::string line = "\n" + seen + std::string(5 - seen.size(), ' ') + MeaningOf(code);
        EXPECT_NE(help.find(line), std::string::npos) << line;
    }
    EXPECT_NE(help.find("; where the log names a fault of the archive, trying again will not help: the pack must be "
                        "mended\n"),
              std::string::npos)
        << "7 says that only a mended pack installs";
    // Where the host keeps fewer bits of it, the code that Windows gives is named too.
    EXPECT_NE(help.find("1618"), std::string::npos);
}

}  // namespace
