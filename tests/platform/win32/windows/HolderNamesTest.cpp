// The names given to the programs that the Restart Manager tells of, on Windows hosts: its own name for each, else
// the program file's while the process is the one it saw; this process never, and each name once.
#include "win32/CodePage.h"

#include "win32/windows/Handle.h"
#include "win32/windows/HolderNames.h"

#include "BesideProgram.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cwchar>
#include <string>
#include <vector>

namespace {

using win32::windows::UniqueHandle;

// hold_file.exe started suspended, so that it runs nothing and is there for as long as the test needs it.
class SuspendedProgram {
public:
    SuspendedProgram()
    {
        std::wstring line = L"\"" + testing_support::BesideProgram("hold_file.exe").wstring() + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION started{};
        if (::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr,
                             &startup, &started) == FALSE) {
            return;
        }
        ::CloseHandle(started.hThread);
        process_.Reset(started.hProcess);
        id_ = started.dwProcessId;
    }
    SuspendedProgram(const SuspendedProgram&) = delete;
    SuspendedProgram& operator=(const SuspendedProgram&) = delete;
    ~SuspendedProgram()
    {
        if (!process_.Valid()) return;
        ::TerminateProcess(process_.Get(), 1);
        ::WaitForSingleObject(process_.Get(), INFINITE);
    }

    bool Started() const { return process_.Valid(); }

    // The process as the Restart Manager names it: its id and the time it started.
    RM_UNIQUE_PROCESS Unique() const
    {
        RM_UNIQUE_PROCESS unique{};
        unique.dwProcessId = id_;
        FILETIME exited{};
        FILETIME kernel{};
        FILETIME user{};
        ::GetProcessTimes(process_.Get(), &unique.ProcessStartTime, &exited, &kernel, &user);
        return unique;
    }

private:
    UniqueHandle process_;
    DWORD id_ = 0;
};

RM_PROCESS_INFO Holder(const RM_UNIQUE_PROCESS& process, const wchar_t* appName)
{
    RM_PROCESS_INFO info{};
    info.Process = process;
    std::wcsncpy(info.strAppName, appName, CCH_RM_MAX_APP_NAME);
    info.ApplicationType = RmConsole;
    return info;
}

TEST(HolderNames, AreTheRestartManagersElseTheProgramFilesEachOnceAndNeverThisProcesss)
{
    const SuspendedProgram program;
    ASSERT_TRUE(program.Started()) << ::GetLastError();
    const RM_UNIQUE_PROCESS running = program.Unique();
    RM_UNIQUE_PROCESS restarted = running;
    restarted.ProcessStartTime.dwLowDateTime += 1;  // the id of a process that ended, taken by a new one
    RM_UNIQUE_PROCESS self{};
    self.dwProcessId = ::GetCurrentProcessId();
    RM_UNIQUE_PROCESS other = running;
    other.dwProcessId = running.dwProcessId + 4;

    const std::vector<RM_PROCESS_INFO> processes = {
        Holder(running, L"Photo Designer"), Holder(other, L"Photo Designer"), Holder(running, L""),
        Holder(restarted, L""),             Holder(self, L"Tamborels Setup"), Holder(other, L"Fotostudio \u00dc"),
    };
    const std::vector<std::string> expected = {win32::WideToAnsi(u"Fotostudio \u00dc"), "Photo Designer",
                                               "hold_file.exe"};
    EXPECT_EQ(win32::windows::HolderNames(processes), expected);
    EXPECT_TRUE(win32::windows::HolderNames({Holder(restarted, L""), Holder(self, L"")}).empty());
}

}  // namespace
