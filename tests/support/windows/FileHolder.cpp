// FileHolder on Windows hosts: hold_file.exe, beside the test program, opens the file, tells us through a
// named event, and sleeps until it is ended.
#include "FileHolder.h"

#include "BesideProgram.h"

#include <windows.h>

#include <stdexcept>
#include <string>

namespace testing_support {

class FileHolder::Holder {
public:
    Holder(const std::filesystem::path& path, const HoldOptions& options)
    {
        static unsigned counter = 0;
        const std::wstring event = L"tamborels-holder-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                                   std::to_wstring(counter++);
        const HANDLE ready = ::CreateEventW(nullptr, TRUE, FALSE, event.c_str());
        if (ready == nullptr) throw std::runtime_error("cannot make the holder's event");
        const long long letsGoAfter = options.letsGoAfter ? options.letsGoAfter->count() : 0;
        std::wstring line = L"\"" + BesideProgram("hold_file.exe").wstring() + L"\" \"" + path.wstring() + L"\" " + event +
                            (options.sharesNothing ? L" none " : L" all ") + std::to_wstring(letsGoAfter);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION started{};
        const bool running = ::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                              &startup, &started) != FALSE;
        if (running) {
            ::CloseHandle(started.hThread);
            process_ = started.hProcess;
        }
        const HANDLE waited[2] = {ready, process_};
        const DWORD woke = running ? ::WaitForMultipleObjects(2, waited, FALSE, 10000) : WAIT_FAILED;
        ::CloseHandle(ready);
        if (woke != WAIT_OBJECT_0) {
            End();
            throw std::runtime_error("the holder could not open " + path.string());
        }
    }
    ~Holder() { End(); }
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;

private:
    void End()
    {
        if (process_ == nullptr) return;
        ::TerminateProcess(process_, 1);
        ::WaitForSingleObject(process_, INFINITE);
        ::CloseHandle(process_);
        process_ = nullptr;
    }

    HANDLE process_ = nullptr;
};

FileHolder::FileHolder(const std::filesystem::path& path, HoldOptions options)
    : holder_(std::make_unique<Holder>(path, options))
{
}

FileHolder::~FileHolder() = default;

void FileHolder::Release() { holder_.reset(); }

bool HoldersKeepFilesInPlace() { return true; }

std::string HolderProgramName() { return "hold_file.exe"; }

}  // namespace testing_support
