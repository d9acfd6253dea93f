// SetupReport: each message logged, then shown or, in a silent run, kept to the log and standard error.
#include "SetupReport.h"

#include "vcl/Dialogs.h"
#include "vcl/Driver.h"

#include <iostream>

SetupReport Report;

void SetupReport::Begin(bool silent, std::unique_ptr<InstallLog> log)
{
    silent_ = silent;
    log_ = std::move(log);
    ending_.reset();
}

void SetupReport::Message(const std::string& text)
{
    Note("Message: " + text);
    if (!silent_) ShowMessage(text);
}

void SetupReport::MessageToStarter(const std::string& text)
{
    Message(text);
    if (silent_) std::cerr << text << std::endl;
}

void SetupReport::Problem(const std::string& text)
{
    if (silent_) {
        ProblemWithoutBox(text);
        return;
    }
    Note("Error: " + text);
    try {
        ShowMessage(text);
    } catch (const vcl::NoScreen&) {
        // No box can show it: it goes where the setup was started, ahead of what to do about the screen.
        std::cerr << text << std::endl;
        throw;
    }
}

void SetupReport::ProblemWithoutBox(const std::string& text)
{
    Note("Error: " + text);
    std::cerr << text << std::endl;
}

void SetupReport::Note(const std::string& text)
{
    if (log_) log_->Write(text);
}

SetupExitCode SetupReport::Finish(SetupExitCode code)
{
    if (ending_) return *ending_;
    ending_ = code;
    Note("Exit code " + std::to_string(ExitCodeAsSeen(code)) + ": " + MeaningOf(code));
    log_.reset();
    return code;
}

std::string DescriptionOf(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& known) {
        return known.what();
    } catch (...) {
        return "an unknown error";
    }
}
