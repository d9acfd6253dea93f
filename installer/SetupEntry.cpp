// RunSetup: the switches read, the log opened, then the main window's loop or an unattended run.
#include "SetupEntry.h"

#include "LogPlacement.h"
#include "PackInstallation.h"
#include "PackVerification.h"
#include "SetupReport.h"
#include "SetupSwitches.h"
#include "SetupVersion.h"
#include "U_Main.h"

#include "vcl/Dialogs.h"
#include "vcl/Driver.h"
#include "vcl/Forms.h"
#include "vcl/ProgramStart.h"
#include "win32/CodePage.h"
#include "win32/Environment.h"
#include "win32/ErrorText.h"
#include "win32/LastError.h"

#include <exception>
#include <iostream>
#include <optional>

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

// The help where whoever asked reads it: a console's standard output, else a box, except in a
// silent run or where no one sees a box, since it would wait for ever.
void ShowHelp(bool silent)
{
    if (vcl::IsConsole() || silent || Application->Driver().WhyUnseen()) {
        std::cout << SetupHelpText() << std::flush;
    } else {
        ShowMessage(SetupHelpText());
    }
}

// The install log that the switches ask for, unless it would lie among what an installation into
// `target` moves; null with the reason in `problem`.
std::unique_ptr<InstallLog> OpenLog(const SetupSwitches& switches, const std::string& target, std::string& problem)
{
    if (switches.logFile) {
        problem = LogPlacementProblem(*switches.logFile, target);
        return problem.empty() ? InstallLog::Create(*switches.logFile, problem) : nullptr;
    }
    const std::string folder = win32::WideToAnsi(win32::GetTempPathW());
    if (folder.empty()) {
        problem = "The temporary folder is not known: " + win32::SystemErrorText(win32::GetLastError()) +
                  ". Give /LOG a file. Nothing was installed.";
        return nullptr;
    }
    return InstallLog::CreateInFolder(
        folder, [&target](const std::string& file) { return LogPlacementProblem(file, target); }, problem);
}

// /VERIFY: the verdict's line where whoever asked reads it, and in the log.
SetupExitCode VerifyHere()
{
    const PackVerdict verdict =
        VerifyPack(FMain->TargetFolder(), FMain->LibraryTarget(), SetupFolderOf(Application->ExeName()), FMain);
    if (!verdict.line.empty()) {
        std::cout << verdict.line << std::endl;
        Report.Note(verdict.line);
    }
    return verdict.code;
}

// The setup as the switches ask; an error that escapes it has stopped it before any installation.
SetupExitCode Setup(const std::vector<std::string>& arguments)
{
    const ReadSwitches read = ReadSetupSwitches(arguments);
    const SetupSwitches& switches = read.switches;
    // A verification shows no window: whoever asks reads its answer where they asked.
    const bool silent = switches.mode != SetupMode::Attended || switches.verify;
    if (switches.help && read.problem.empty()) {
        ShowHelp(silent);
        return SetupExitCode::Installed;
    }
    // Asked before anything is locked or shown: a run whose windows nobody sees would wait for ever
    // for an answer, holding its target. A silent run answers nothing, so it may go on.
    const std::optional<std::string> unseen = silent ? std::nullopt : Application->Driver().WhyUnseen();

    // The folder the run would install into, as showing the main window chooses it: the log
    // may not lie among what that run moves, and nothing is created before that is known.
    if (switches.folder) FMain->ChooseFolder(*switches.folder);
    FMain->FormShow(FMain);
    std::string problem = read.problem;
    std::unique_ptr<InstallLog> log;
    if (switches.logFile || switches.logInTempFolder) {
        std::string logProblem;
        log = OpenLog(switches, FMain->TargetFolder(), logProblem);
        if (!log && problem.empty()) problem = logProblem;
        // Whoever started a silent run learns first where its log went.
        if (log && switches.logInTempFolder && silent) std::cerr << "The install log is " << log->Name() << std::endl;
    }
    Report.Begin(silent || unseen, std::move(log));
    Report.Note(std::string("Tamborels V2 Setup ") + SetupVersion + " started " +
                (arguments.empty() ? "without switches" : "with " + Joined(arguments)));
    // A word not understood is named first, then what to do about the windows.
    if (!problem.empty()) Report.Problem(problem);
    if (unseen) Report.ProblemWithoutBox(*unseen);
    if (!problem.empty() || unseen) return SetupExitCode::StartRefused;

    if (switches.verify) return VerifyHere();
    if (silent) return FMain->InstallUnattended(switches.mode == SetupMode::Silent);
    Application->Run();
    // The loop ended with neither an installation nor a confirmed exit (the system ended
    // the session, say): nothing was installed, and the user's side ended it.
    return Report.Ending().value_or(SetupExitCode::Cancelled);
}

}  // namespace

int RunSetup(const std::vector<std::string>& arguments)
{
    SetupExitCode ending = SetupExitCode::BackupIncomplete;
    try {
        ending = Setup(arguments);
    } catch (const vcl::NoScreen& none) {
        // Started to show windows where there is no screen: it cannot have been meant so.
        Report.ProblemWithoutBox(none.what());
        ending = SetupExitCode::StartRefused;
    } catch (...) {
        // Nothing was installed yet: the run itself reports its own errors.
        Report.ProblemWithoutBox(DescriptionOf(std::current_exception()));
    }
    // An ending told before (a confirmed exit, an installation that ended) counts over this one.
    return ExitCodeAsSeen(Report.Finish(ending));
}
