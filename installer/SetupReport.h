// How the setup tells what happened: boxes for the user at the screen, the install log for whoever
// reads it later, and the exit code for the tool that started it.
#pragma once

#include "InstallLog.h"
#include "SetupExitCode.h"

#include <exception>
#include <memory>
#include <optional>
#include <string>

class SetupReport {
public:
    // A new start: in a silent run no box may wait for an answer, so messages go to the
    // log alone; `log` is null when no log was asked for.
    void Begin(bool silent, std::unique_ptr<InstallLog> log);
    bool Silent() const { return silent_; }
    // The install log's file as /LOG named it, when one is written.
    std::optional<std::string> LogFile() const { return log_ ? std::optional(log_->Name()) : std::nullopt; }

    // What the user is told: into the log, and into a box that waits for OK unless silent.
    void Message(const std::string& text);
    // A message that whoever started a silent run must read to mend its start (a drive missing for the
    // account): as Message, and on standard error when silent.
    void MessageToStarter(const std::string& text);
    // What went wrong before anything could be done, or an error that escaped a silent run:
    // into the log, and in a box, or on standard error when silent.
    void Problem(const std::string& text);
    // What no box can show (there is no screen): into the log and on standard error.
    void ProblemWithoutBox(const std::string& text);
    // A line for the log alone.
    void Note(const std::string& text);

    // How the setup ends, logged as the log's last line; the log is closed then, so that
    // whoever waits for the exit code finds it whole. The first ending counts: it is returned.
    SetupExitCode Finish(SetupExitCode code);
    std::optional<SetupExitCode> Ending() const { return ending_; }

private:
    bool silent_ = false;
    std::unique_ptr<InstallLog> log_;
    std::optional<SetupExitCode> ending_;
};

// The report of this run of the program.
extern SetupReport Report;

// What the log and standard error say of an error that escaped: its message.
std::string DescriptionOf(const std::exception_ptr& error);
