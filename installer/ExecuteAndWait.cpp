// ExecuteAndWait: CreateProcessA with a hidden window, then one-second waits with the messages handled between them.
#include "ExecuteAndWait.h"

#include "vcl/Forms.h"
#include "win32/Process.h"

namespace {

// How long one wait for the started program lasts before the messages are handled.
constexpr win32::DWORD WaitStepMs = 1000;

}  // namespace

std::optional<win32::DWORD> ExecuteAndWait(const std::string& CommandLine, const std::string& WorkingFolder)
{
    win32::STARTUPINFOA startupInfo;
    startupInfo.dwFlags = win32::StartfUseShowWindow;
    startupInfo.wShowWindow = win32::SwHide;
    win32::PROCESS_INFORMATION processInformation;
    if (!win32::CreateProcessA(CommandLine, win32::CreateNewConsole | win32::NormalPriorityClass, WorkingFolder,
                               startupInfo, processInformation)) {
        return std::nullopt;
    }
    while (win32::WaitForSingleObject(processInformation.hProcess, WaitStepMs) == win32::WaitTimeout) {
        try {
            Application->ProcessMessages();
        } catch (...) {
            // A handler's error must not end the wait: the caller would go on to move and delete
            // what the program is still writing.
        }
    }
    win32::DWORD exitCode = win32::StillActive;
    win32::GetExitCodeProcess(processInformation.hProcess, exitCode);
    win32::CloseHandle(processInformation.hThread);
    win32::CloseHandle(processInformation.hProcess);
    return exitCode;
}
