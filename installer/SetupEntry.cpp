// RunSetup: the switches read, the log opened, then the main window's loop or an unattended run.
#include "SetupEntry.h"

#include "SetupReport.h"
#include "SetupSwitches.h"
#include "SetupVersion.h"
#include "U_Main.h"

#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/ProgramStart.h"

#include <iostream>

namespace {

// The command line as the log repeats it, each word with blanks in quotes.
std::string Joined(const std::vector<std::string>& words)
{
    std::string joined;
    for (const std::string& word : words) {
        if (!joined.empty()) joined += ' ';
        joined += word.find_first_of(" \t") == std::string::npos ? word : "\"" + word + "\"";
    }
    return joined;
}

void ShowHelp()
{
    if (vcl::IsConsole()) {
        std::cout << SetupHelpText() << std::flush;
    } else {
        ShowMessage(SetupHelpText());
    }
}

}  // namespace

int RunSetup(const std::vector<std::string>& arguments)
{
    const ReadSwitches read = ReadSetupSwitches(arguments);
    const SetupSwitches& switches = read.switches;
    if (switches.help && read.problem.empty()) {
        ShowHelp();
        return 0;
    }

    std::string problem = read.problem;
    std::unique_ptr<InstallLog> log;
    if (switches.logFile) {
        std::string logProblem;
        log = InstallLog::Create(*switches.logFile, logProblem);
        if (!log && problem.empty()) problem = logProblem;
    }
    const bool silent = switches.mode != SetupMode::Attended;
    Report.Begin(silent, std::move(log));
    Report.Note(std::string("Tamborels V2 Setup ") + SetupVersion + " started " +
                (arguments.empty() ? "without switches" : "with " + Joined(arguments)));
    if (!problem.empty()) {
        Report.Problem(problem);
        Report.Finish(SetupExitCode::BadSwitches);
        return static_cast<int>(SetupExitCode::BadSwitches);
    }

    if (switches.folder) FMain->ChooseFolder(*switches.folder);
    if (silent) {
        FMain->InstallUnattended(switches.mode == SetupMode::Silent);
    } else {
        Application->Run();
    }
    // The loop ended with neither an installation nor a confirmed exit (the system ended
    // the session, say): nothing was installed, and the user's side ended it.
    if (!Report.Ending()) Report.Finish(SetupExitCode::Cancelled);
    return static_cast<int>(*Report.Ending());
}
