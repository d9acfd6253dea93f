// ProgramProcess and ProcessWatch on Windows hosts: CreateProcessW, TerminateProcess, and process handles waited
// for with a bound.
#include "ProgramProcess.h"

#include "win32/windows/Handle.h"

#include <windows.h>

#include <stdexcept>

namespace testing_support {
namespace {

using win32::windows::UniqueHandle;

// Runs programs for tests and watches processes by handle, so that no wait needs to outlast its
// bound. ProgramProcess starts its program and owns its life: a program still running at
// destruction is killed. ProcessWatch attaches by id to a process it did not start and leaves it
// running unless Kill is called.
DWORD Milliseconds(std::chrono::milliseconds bound) { return static_cast<DWORD>(bound.count()); }

// `word` in quotes, as the setup reads its words (ParamStr: quotes group, a backslash is plain).
std::wstring Quoted(const std::wstring& word) { return L"\"" + word + L"\""; }

std::wstring Wide(const std::string& text)
{
    // The first call only measures. The sizes are explicit, so no terminator is counted, and an
    // empty text gives length 0 and an empty string.
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

}  // namespace

class ProgramProcess::Host {
public:
    Host(const std::filesystem::path& program, const std::vector<std::string>& arguments)
    {
        std::wstring line = Quoted(program.wstring());
        for (const std::string& argument : arguments) line += L" " + Quoted(Wide(argument));
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION started{};
        // CreateProcessW may write into its command line, so it gets the string's own mutable
        // buffer.
        if (::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                             &startup, &started) == FALSE) {
            throw std::runtime_error("cannot start " + program.string());
        }
        process_ = UniqueHandle(started.hProcess);
        ::CloseHandle(started.hThread);
    }
    ~Host()
    {
        // A zero wait only polls: WAIT_TIMEOUT means that the program still runs.
        if (::WaitForSingleObject(process_.Get(), 0) == WAIT_TIMEOUT) Kill();
    }

    void Kill()
    {
        ::TerminateProcess(process_.Get(), 1);
        ::WaitForSingleObject(process_.Get(), INFINITE);
    }

    // Gives the exit code, or -1 when the bound passes first. The program keeps running after a
    // timeout, so Wait can be called again; after Kill it gives 1.
    int Wait(std::chrono::milliseconds bound)
    {
        DWORD code = 0;
        if (::WaitForSingleObject(process_.Get(), Milliseconds(bound)) != WAIT_OBJECT_0 ||
            ::GetExitCodeProcess(process_.Get(), &code) == FALSE) {
            return -1;
        }
        return static_cast<int>(code);
    }

private:
    UniqueHandle process_;
};

ProgramProcess::ProgramProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments)
    : host_(std::make_unique<Host>(program, arguments))
{
}
// Defaulted here, where Host is a complete type that can be deleted.
ProgramProcess::~ProgramProcess() = default;
void ProgramProcess::Kill() { host_->Kill(); }
int ProgramProcess::Wait(std::chrono::milliseconds bound) { return host_->Wait(bound); }

class ProcessWatch::Host {
public:
    // The two rights match the two uses: SYNCHRONIZE for the wait, PROCESS_TERMINATE for Kill.
    explicit Host(unsigned long id)
        : process_(::OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, static_cast<DWORD>(id)))
    {
        if (!process_.Valid()) throw std::runtime_error("no process " + std::to_string(id));
    }

    bool EndsWithin(std::chrono::milliseconds bound)
    {
        return ::WaitForSingleObject(process_.Get(), Milliseconds(bound)) == WAIT_OBJECT_0;
    }
    // Unlike ProgramProcess, this does not wait for the end; EndsWithin tells when the process is
    // gone.
    void Kill() { ::TerminateProcess(process_.Get(), 1); }

private:
    UniqueHandle process_;
};

ProcessWatch::ProcessWatch(unsigned long id) : host_(std::make_unique<Host>(id)) {}
ProcessWatch::~ProcessWatch() = default;
bool ProcessWatch::EndsWithin(std::chrono::milliseconds bound) { return host_->EndsWithin(bound); }
void ProcessWatch::Kill() { host_->Kill(); }

}  // namespace testing_support
