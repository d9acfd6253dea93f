// Processes on Windows hosts: CreateProcessA, WaitForSingleObject, GetExitCodeProcess and CloseHandle themselves.
#include "win32/Process.h"

#include "win32/windows/Handle.h"
#include "win32/windows/WinErrors.h"

#include <string>
#include <vector>

namespace win32 {

// One kernel handle of a started process: the process or its first thread.
class Handle::Object {
public:
    Object(windows::UniqueHandle handle, bool thread) : handle_(std::move(handle)), thread_(thread) {}

    HANDLE Get() const { return handle_.Get(); }
    bool IsThread() const { return thread_; }

private:
    windows::UniqueHandle handle_;
    bool thread_;
};

Handle::Handle() = default;
Handle::Handle(std::unique_ptr<Object> object) : object_(std::move(object)) {}
Handle::Handle(Handle&&) noexcept = default;
Handle& Handle::operator=(Handle&&) noexcept = default;
Handle::~Handle() = default;

bool CreateProcessA(const std::string& commandLine, DWORD creationFlags, const std::string& currentDirectory,
                    const STARTUPINFOA& startupInfo, PROCESS_INFORMATION& processInformation)
{
    ::STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = startupInfo.dwFlags;
    startup.wShowWindow = startupInfo.wShowWindow;
    // The system may write into the command line it is given.
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    ::PROCESS_INFORMATION started{};
    if (::CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, creationFlags, nullptr,
                         currentDirectory.empty() ? nullptr : currentDirectory.c_str(), &startup, &started) == FALSE) {
        return false;
    }
    processInformation.hProcess = Handle(std::make_unique<Handle::Object>(windows::UniqueHandle(started.hProcess), false));
    processInformation.hThread = Handle(std::make_unique<Handle::Object>(windows::UniqueHandle(started.hThread), true));
    processInformation.dwProcessId = started.dwProcessId;
    processInformation.dwThreadId = started.dwThreadId;
    return true;
}

DWORD WaitForSingleObject(const Handle& handle, DWORD milliseconds)
{
    if (!handle.Valid()) {
        windows::FailWith(ERROR_INVALID_HANDLE);
        return WaitFailed;
    }
    return static_cast<DWORD>(::WaitForSingleObject(handle.object_->Get(), milliseconds));
}

bool GetExitCodeProcess(const Handle& handle, DWORD& exitCode)
{
    if (!handle.Valid()) return windows::FailWith(ERROR_INVALID_HANDLE);
    ::DWORD code = 0;
    const BOOL read = handle.object_->IsThread() ? ::GetExitCodeThread(handle.object_->Get(), &code)
                                                 : ::GetExitCodeProcess(handle.object_->Get(), &code);
    if (read == FALSE) return false;
    exitCode = code;
    return true;
}

bool CloseHandle(Handle& handle)
{
    if (!handle.Valid()) return windows::FailWith(ERROR_INVALID_HANDLE);
    handle.object_.reset();
    return true;
}

}  // namespace win32
