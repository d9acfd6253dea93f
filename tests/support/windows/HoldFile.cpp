// hold_file.exe <file> <event> <all|none> <milliseconds>: opens the file or folder for reading, sharing every access
// or none, sets the named event, and waits to be ended, or lets go after the milliseconds when they are not 0.
#include <windows.h>

#include <cwchar>

int wmain(int argc, wchar_t** argv)
{
    if (argc != 5) return 2;
    const DWORD sharing = std::wcscmp(argv[3], L"none") == 0 ? 0 : FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    // Backup semantics open a folder as well, as a program's working folder is held.
    const HANDLE file = ::CreateFileW(argv[1], GENERIC_READ, sharing, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                      nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    const HANDLE ready = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[2]);
    if (ready == nullptr || ::SetEvent(ready) == FALSE) return 1;
    const DWORD letsGoAfter = static_cast<DWORD>(std::wcstoul(argv[4], nullptr, 10));
    ::Sleep(letsGoAfter == 0 ? INFINITE : letsGoAfter);
    return 0;
}
