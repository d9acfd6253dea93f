// Processes on Windows hosts: CreateProcessA, WaitForSingleObject, GetExitCodeProcess and CloseHandle themselves;
// every started program in a job that ends it when we end, holding our folder locks until it ends.
#include "win32/Process.h"

#include "win32/CodePage.h"
#include "win32/CommandLine.h"
#include "win32/FaultSeam.h"
#include "win32/LastError.h"
#include "win32/common/PlantedFailures.h"
#include "win32/common/HostStartCheck.h"
#include "win32/windows/Handle.h"
#include "win32/windows/HeldFolderLocks.h"
#include "win32/windows/WinErrors.h"

#include <algorithm>
#include <cwchar>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace win32 {

namespace {

// How long a process ended before it ran may take to be gone: the system needs moments, and a
// wait without end would hang the setup on a process that Windows failed to end.
constexpr ::DWORD EndingWaitMs = 10000;

// CreateProcessA of `commandLine` in `folder` (ours when empty), with no handle inherited, and with
// the environment block `environment` (UTF-16), or ours when there is none.
bool Start(const std::string& commandLine, ::DWORD flags, const std::string& folder, ::STARTUPINFOA& startup,
           ::PROCESS_INFORMATION& started, const std::wstring* environment = nullptr)
{
    // The system may write into the command line it is given.
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    void* block = nullptr;
    if (environment != nullptr) {
        block = const_cast<wchar_t*>(environment->c_str());
        flags |= CREATE_UNICODE_ENVIRONMENT;
    }
    return ::CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, flags, block,
                            folder.empty() ? nullptr : folder.c_str(), &startup, &started) != FALSE;
}

// The command line that CommandLineToArgvW splits into `program` and `arguments` again: the
// program's path in quotes, whose backslashes the first word takes as they are, then each argument
// quoted and escaped.
std::string CommandLineOf(const std::string& program, const std::vector<std::string>& arguments)
{
    std::string line = "\"";
    line += program;
    line += '"';
    for (const std::string& argument : arguments) {
        line += ' ';
        line += QuoteArgument(argument);
    }
    return line;
}

// The name of the environment entry `entry` ("name=value"; the hidden "=C:=C:\..." entries keep
// their leading "=" in the name).
std::wstring_view NameOf(std::wstring_view entry) { return entry.substr(0, entry.find(L'=', 1)); }

// How the environment names `a` and `b` compare, without regard to case, as Windows compares them:
// CSTR_LESS_THAN, CSTR_EQUAL or CSTR_GREATER_THAN.
int CompareNames(std::wstring_view a, std::wstring_view b)
{
    return ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE);
}

std::wstring WideOf(const std::string& text)
{
    const WideString wide = AnsiToWide(text);
    return std::wstring(wide.begin(), wide.end());
}

// Our environment block with `added` in it, each in place of ours of the same name (names compared
// without regard to case, as Windows does), sorted by name as CreateProcess asks of a block.
std::wstring EnvironmentBlockWith(const std::vector<EnvironmentVariable>& added)
{
    std::vector<std::wstring> addedNames;
    std::vector<std::wstring> entries;
    for (const EnvironmentVariable& variable : added) {
        addedNames.push_back(WideOf(variable.name));
        entries.push_back(addedNames.back() + L"=" + WideOf(variable.value));
    }
    const std::unique_ptr<wchar_t, decltype(&::FreeEnvironmentStringsW)> ours(::GetEnvironmentStringsW(),
                                                                              &::FreeEnvironmentStringsW);
    for (const wchar_t* entry = ours.get(); entry != nullptr && *entry != L'\0'; entry += std::wcslen(entry) + 1) {
        const std::wstring_view name = NameOf(entry);
        const bool replaced = std::any_of(addedNames.begin(), addedNames.end(), [&](const std::wstring& addedName) {
            return CompareNames(name, addedName) == CSTR_EQUAL;
        });
        if (!replaced) entries.emplace_back(entry);
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const std::wstring& a, const std::wstring& b) {
                         return CompareNames(NameOf(a), NameOf(b)) == CSTR_LESS_THAN;
                     });
    std::wstring block;
    for (const std::wstring& entry : entries) {
        block += entry;
        block += L'\0';
    }
    block += L'\0';
    return block;
}

// The job of every program we start, which ends them all once its last handle closes. Made once and
// never closed by us: the system closes it as this process ends, however it ends, and only then. None
// when it could not be made.
HANDLE ProgramsJob()
{
    static const HANDLE job = [] {
        HANDLE made = ::CreateJobObjectW(nullptr, nullptr);
        if (made == nullptr) return made;
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (::SetInformationJobObject(made, JobObjectExtendedLimitInformation, &limits, sizeof limits) == FALSE) {
            ::CloseHandle(made);
            return HANDLE{nullptr};
        }
        return made;
    }();
    return job;
}

// Ties the suspended process `process` to our life before it runs its first instruction: into our
// job, holding our folder locks. False, with the last error set, when the locks could not be handed
// on: the process must not run then.
bool TieToUs(HANDLE process)
{
    // Without the job the program runs on, never refused: Windows 7 nests no job, and a deployment
    // tool that runs us in a job of its own would otherwise get a setup that installs nothing. Such a
    // program ends with the tool's job or when its work is done, and until then it holds our locks,
    // so no other setup cleans up after it while it writes.
    if (const HANDLE job = ProgramsJob(); job != nullptr) ::AssignProcessToJobObject(job, process);
    return windows::HandHeldFolderLocksTo(process);
}

// Ends the suspended process `process`, which has run nothing, where it stands, and waits for it,
// so that none is left behind.
void EndUnrun(HANDLE process)
{
    ::TerminateProcess(process, 1);
    ::WaitForSingleObject(process, EndingWaitMs);
}

}  // namespace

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

namespace {

// CreateProcessA, with the environment block `environment` when there is one.
bool StartTied(const std::string& commandLine, const std::wstring* environment, DWORD creationFlags,
               const std::string& currentDirectory, const STARTUPINFOA& startupInfo,
               PROCESS_INFORMATION& processInformation)
{
    ::STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = startupInfo.dwFlags;
    startup.wShowWindow = startupInfo.wShowWindow;
    ::PROCESS_INFORMATION started{};
    // Suspended until it is tied to us: a program that ran before could outlive us.
    if (!Start(commandLine, creationFlags | CREATE_SUSPENDED, currentDirectory, startup, started, environment)) {
        return false;
    }
    const bool resumes = (creationFlags & CREATE_SUSPENDED) == 0;
    if (!TieToUs(started.hProcess) || (resumes && ::ResumeThread(started.hThread) == static_cast<::DWORD>(-1))) {
        const ::DWORD error = ::GetLastError();
        const windows::UniqueHandle process(started.hProcess);
        const windows::UniqueHandle thread(started.hThread);
        EndUnrun(process.Get());
        return windows::FailWith(error);
    }
    processInformation.hProcess = Handle(std::make_unique<Handle::Object>(windows::UniqueHandle(started.hProcess), false));
    processInformation.hThread = Handle(std::make_unique<Handle::Object>(windows::UniqueHandle(started.hThread), true));
    processInformation.dwProcessId = started.dwProcessId;
    processInformation.dwThreadId = started.dwThreadId;
    return true;
}

}  // namespace

bool CreateProcessA(const std::string& commandLine, DWORD creationFlags, const std::string& currentDirectory,
                    const STARTUPINFOA& startupInfo, PROCESS_INFORMATION& processInformation)
{
    return StartTied(commandLine, nullptr, creationFlags, currentDirectory, startupInfo, processInformation);
}

bool CreateProcessWithArguments(const std::string& program, const std::vector<std::string>& arguments,
                                const std::vector<EnvironmentVariable>& environment, DWORD creationFlags,
                                const std::string& currentDirectory, const STARTUPINFOA& startupInfo,
                                PROCESS_INFORMATION& processInformation)
{
    if (environment.empty()) {
        return StartTied(CommandLineOf(program, arguments), nullptr, creationFlags, currentDirectory, startupInfo,
                         processInformation);
    }
    const std::wstring block = EnvironmentBlockWith(environment);
    return StartTied(CommandLineOf(program, arguments), &block, creationFlags, currentDirectory, startupInfo,
                     processInformation);
}

bool host::ProgramWouldStartOnce(const std::string& commandLine, const std::string& currentDirectory)
{
    ::STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    ::PROCESS_INFORMATION started{};
    // Suspended, the process has run nothing yet, not even the loader: every check the system makes
    // of a program (its format, AppLocker, Smart App Control and WDAC, the virus scanner) is behind
    // it. Without a console or window, as it never runs.
    if (!Start(commandLine, CREATE_SUSPENDED | CREATE_NO_WINDOW, currentDirectory, startup, started)) return false;
    const windows::UniqueHandle process(started.hProcess);
    const windows::UniqueHandle thread(started.hThread);
    EndUnrun(process.Get());
    return true;
}

DWORD WaitForSingleObject(const Handle& handle, DWORD milliseconds)
{
    if (const DWORD planted = common::PlantedFailure(FileService::WaitForProcess); planted != ErrorSuccess) {
        windows::FailWith(planted);
        return WaitFailed;
    }
    if (!handle.Valid()) {
        windows::FailWith(ERROR_INVALID_HANDLE);
        return WaitFailed;
    }
    return static_cast<DWORD>(::WaitForSingleObject(handle.object_->Get(), milliseconds));
}

bool GetExitCodeProcess(const Handle& handle, DWORD& exitCode)
{
    if (const DWORD planted = common::PlantedFailure(FileService::WaitForProcess); planted != ErrorSuccess) {
        return windows::FailWith(planted);
    }
    if (!handle.Valid()) return windows::FailWith(ERROR_INVALID_HANDLE);
    ::DWORD code = 0;
    const BOOL read = handle.object_->IsThread() ? ::GetExitCodeThread(handle.object_->Get(), &code)
                                                 : ::GetExitCodeProcess(handle.object_->Get(), &code);
    if (read == FALSE) return false;
    exitCode = code;
    return true;
}

bool TerminateProcess(const Handle& handle, DWORD exitCode)
{
    if (!handle.Valid() || handle.object_->IsThread()) return windows::FailWith(ERROR_INVALID_HANDLE);
    // An ended process keeps its own exit code, and the call fails with access denied as Windows fails
    // it; Wine says that the file was not found, so the end is looked at first.
    if (::WaitForSingleObject(handle.object_->Get(), 0) == WAIT_OBJECT_0) return windows::FailWith(ERROR_ACCESS_DENIED);
    return ::TerminateProcess(handle.object_->Get(), exitCode) != FALSE;
}

bool CloseHandle(Handle& handle)
{
    if (!handle.Valid()) return windows::FailWith(ERROR_INVALID_HANDLE);
    handle.object_.reset();
    return true;
}

}  // namespace win32
