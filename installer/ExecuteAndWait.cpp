// ExecuteAndWait: CreateProcessA with a hidden window, then one-second waits with the messages handled between them.
#include "ExecuteAndWait.h"

#include "vcl/Forms.h"
#include "win32/LastError.h"

#include <utility>

namespace {

// How long one wait for the started program lasts before the messages are handled.
constexpr win32::DWORD WaitStepMs = 1000;

// The exit code of a program that its owner ended: a failure, should anyone read it.
constexpr win32::DWORD EndedByItsOwner = 1;

}  // namespace

StartedProgram::~StartedProgram()
{
    if (ended_ || !process_.hProcess.Valid()) return;
    // Its owner is gone before it: what it writes would land where nobody looks after it, so it
    // ends here. The wait has no time-out: a folder may go only once nothing writes in it any more.
    End();
}

void StartedProgram::End()
{
    win32::TerminateProcess(process_.hProcess, EndedByItsOwner);
    win32::WaitForSingleObject(process_.hProcess, win32::WaitInfinite);
}

win32::DWORD StartedProgram::Wait()
{
    win32::DWORD waited = win32::WaitTimeout;
    while ((waited = win32::WaitForSingleObject(process_.hProcess, WaitStepMs)) == win32::WaitTimeout) {
        try {
            Application->ProcessMessages();
        } catch (...) {
            // A handler's error must not end the wait: the caller would go on to move and delete
            // what the program is still writing.
        }
    }
    // A wait that failed does not tell that the program ended: it is ended here before anyone
    // touches what it writes, and what it did counts for nothing.
    if (waited != win32::WaitObject0) {
        const win32::DWORD error = win32::GetLastError();
        End();
        win32::SetLastError(error);
        return ExitCodeUnknown;
    }
    ended_ = true;
    win32::DWORD exitCode = win32::StillActive;
    const bool read = win32::GetExitCodeProcess(process_.hProcess, exitCode);
    const win32::DWORD error = win32::GetLastError();
    win32::CloseHandle(process_.hThread);
    win32::CloseHandle(process_.hProcess);
    win32::SetLastError(error);
    // A code that cannot be read, or a program that still runs by its code, never passes for success.
    return read && exitCode != win32::StillActive ? exitCode : ExitCodeUnknown;
}

namespace {

// Asks for a console of its own, its window hidden.
win32::STARTUPINFOA HiddenWindow()
{
    win32::STARTUPINFOA startupInfo;
    startupInfo.dwFlags = win32::StartfUseShowWindow;
    startupInfo.wShowWindow = win32::SwHide;
    return startupInfo;
}

constexpr win32::DWORD HiddenConsoleFlags = win32::CreateNewConsole | win32::NormalPriorityClass;

}  // namespace

std::optional<StartedProgram> StartHidden(const std::string& CommandLine, const std::string& WorkingFolder)
{
    win32::PROCESS_INFORMATION processInformation;
    if (!win32::CreateProcessA(CommandLine, HiddenConsoleFlags, WorkingFolder, HiddenWindow(), processInformation)) {
        return std::nullopt;
    }
    return StartedProgram(std::move(processInformation));
}

std::optional<StartedProgram> StartHidden(const std::string& Program, const std::vector<std::string>& Arguments,
                                          const std::vector<win32::EnvironmentVariable>& Environment,
                                          const std::string& WorkingFolder)
{
    win32::PROCESS_INFORMATION processInformation;
    if (!win32::CreateProcessWithArguments(Program, Arguments, Environment, HiddenConsoleFlags, WorkingFolder,
                                           HiddenWindow(), processInformation)) {
        return std::nullopt;
    }
    return StartedProgram(std::move(processInformation));
}

std::optional<win32::DWORD> ExecuteAndWait(const std::string& CommandLine, const std::string& WorkingFolder)
{
    std::optional<StartedProgram> program = StartHidden(CommandLine, WorkingFolder);
    if (!program) return std::nullopt;
    return program->Wait();
}
