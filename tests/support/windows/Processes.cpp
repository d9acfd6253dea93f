// ChildProcessesNamed on Windows hosts: a snapshot of the system's processes, those whose parent is
// this one, names compared without regard to case.
#include "Processes.h"

#include "win32/windows/Handle.h"

#include <windows.h>
#include <tlhelp32.h>

namespace testing_support {

int ChildProcessesNamed(const std::string& name)
{
    const win32::windows::UniqueHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot.Valid()) return -1;
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof entry;
    int count = 0;
    for (BOOL more = ::Process32First(snapshot.Get(), &entry); more != FALSE;
         more = ::Process32Next(snapshot.Get(), &entry)) {
        if (entry.th32ParentProcessID == ::GetCurrentProcessId() && ::lstrcmpiA(entry.szExeFile, name.c_str()) == 0) {
            ++count;
        }
    }
    return count;
}

}  // namespace testing_support
