// Starts a program on a window station of its own that no user sees, as Windows starts a service, and ends with its exit code.
#include <windows.h>

#include <string>

namespace {

// The words after our own name, each with blanks in quotes, as the program's own command line.
std::wstring CommandLineOf(int count, wchar_t** words)
{
    std::wstring line;
    for (int i = 1; i < count; ++i) {
        const std::wstring word = words[i];
        if (!line.empty()) line += L' ';
        line += word.find(L' ') == std::wstring::npos ? word : L"\"" + word + L"\"";
    }
    return line;
}

// A window station not marked visible, with the desktop a program started on it needs; both stay
// until this program ends, which outlives the one it starts.
bool MakeUnseenDesktop(const wchar_t* station, const wchar_t* desktop)
{
    const HWINSTA own = ::GetProcessWindowStation();
    const HWINSTA unseen = ::CreateWindowStationW(station, 0, WINSTA_ALL_ACCESS, nullptr);
    if (unseen == nullptr || !::SetProcessWindowStation(unseen)) return false;
    const HDESK made = ::CreateDesktopW(desktop, nullptr, nullptr, 0, GENERIC_ALL, nullptr);
    ::SetProcessWindowStation(own);
    return made != nullptr;
}

}  // namespace

int wmain(int count, wchar_t** words)
{
    if (count < 2 || !MakeUnseenDesktop(L"TamborelsUnseen", L"Default")) return 125;
    std::wstring line = CommandLineOf(count, words);
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.lpDesktop = const_cast<wchar_t*>(L"TamborelsUnseen\\Default");
    // The started program's standard error is ours, so that the test reads what it says there.
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    start.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
    start.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION started{};
    if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &started)) {
        return 126;
    }
    ::CloseHandle(started.hThread);
    ::WaitForSingleObject(started.hProcess, INFINITE);
    DWORD code = 127;
    ::GetExitCodeProcess(started.hProcess, &code);
    ::CloseHandle(started.hProcess);
    return static_cast<int>(code);
}
