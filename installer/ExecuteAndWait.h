// ExecuteAndWait, the hidden command runner: a program started without a window, waited for while the windows live.
#pragma once

#include "win32/Process.h"
#include "win32/Win32Types.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

// A program that StartHidden started, owned until it has ended. Whoever leaves before waiting
// for it (a run cut short) does not leave it running: the object ends it, and waits until it
// has ended, before it goes, so that nothing the program writes outlasts its owner's clean-up.
class StartedProgram {
public:
    explicit StartedProgram(win32::PROCESS_INFORMATION process) : process_(std::move(process)) {}
    StartedProgram(StartedProgram&&) noexcept = default;
    StartedProgram& operator=(StartedProgram&&) = delete;
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;
    ~StartedProgram();

    // Waits until the program has ended, handling the waiting window messages after each second
    // of waiting, and returns its exit code. An error that a message handler raises during the
    // wait is swallowed, and the wait goes on until the program has ended. Where the wait fails,
    // the program is ended before Wait returns; that, or an exit code that cannot be read, gives
    // ExitCodeUnknown, with the last error set.
    win32::DWORD Wait();

    // What Wait gives where the program's end or its exit code cannot be known: never success.
    static constexpr win32::DWORD ExitCodeUnknown = 0xFFFFFFFF;

private:
    void End();

    win32::PROCESS_INFORMATION process_;
    bool ended_ = false;
};

// Starts the program of `CommandLine` (8-bit, its path first) hidden, in the folder
// `WorkingFolder`, and returns it running. Returns nothing, at once, with the last error
// set, when it cannot start.
std::optional<StartedProgram> StartHidden(const std::string& CommandLine, const std::string& WorkingFolder);

// The same for the program `Program` (8-bit, a Windows path) with `Arguments`, each of which it reads
// as one argument, and with `Environment` added to what it inherits, for it alone.
std::optional<StartedProgram> StartHidden(const std::string& Program, const std::vector<std::string>& Arguments,
                                          const std::vector<win32::EnvironmentVariable>& Environment,
                                          const std::string& WorkingFolder);

// Starts the program of `CommandLine` (8-bit, its path first) hidden, in the
// folder `WorkingFolder`, and returns its exit code once it has ended, handling
// the waiting window messages after each second of waiting. Returns nothing, at
// once, when it cannot start. An error that a message handler raises during the
// wait is swallowed, and the wait goes on until the program has ended.
std::optional<win32::DWORD> ExecuteAndWait(const std::string& CommandLine, const std::string& WorkingFolder);
