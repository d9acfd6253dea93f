// ProgramsHolding on Windows hosts: the Restart Manager asked about the one file, each holder named as it tells
// it, else by its program file.
#include "win32/FileHolders.h"

#include "win32/CodePage.h"
#include "win32/FinalPath.h"
#include "win32/windows/Handle.h"
#include "win32/windows/HolderNames.h"
#include "win32/windows/WinEntry.h"
#include "win32/windows/WinErrors.h"
#include "win32/windows/WinText.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace win32 {

namespace windows {
namespace {

// One Restart Manager session, ended on every way out.
class RestartManagerSession {
public:
    RestartManagerSession()
    {
        WCHAR key[CCH_RM_SESSION_KEY + 1] = {};
        error_ = ::RmStartSession(&handle_, 0, key);
    }
    RestartManagerSession(const RestartManagerSession&) = delete;
    RestartManagerSession& operator=(const RestartManagerSession&) = delete;
    ~RestartManagerSession()
    {
        // The error that made the caller give up matters, not whether ending the session succeeded.
        if (error_ != ERROR_SUCCESS) return;
        const ::DWORD error = ::GetLastError();
        ::RmEndSession(handle_);
        ::SetLastError(error);
    }

    ::DWORD Error() const { return error_; }
    ::DWORD Handle() const { return handle_; }

private:
    ::DWORD handle_ = 0;
    ::DWORD error_ = ERROR_SUCCESS;
};

// The processes that the file `file` is in use by, as a session of its own finds them; none, with the last
// error set, when the Restart Manager cannot tell.
std::optional<std::vector<RM_PROCESS_INFO>> ProcessesUsing(const std::wstring& file)
{
    const RestartManagerSession session;
    if (session.Error() != ERROR_SUCCESS) {
        FailWith(session.Error());
        return std::nullopt;
    }
    LPCWSTR files[] = {file.c_str()};
    if (const ::DWORD error = ::RmRegisterResources(session.Handle(), 1, files, 0, nullptr, 0, nullptr);
        error != ERROR_SUCCESS) {
        FailWith(error);
        return std::nullopt;
    }
    std::vector<RM_PROCESS_INFO> processes;
    // A holder that starts between two calls asks for more room again; a few rounds are enough.
    for (int round = 0; round < 4; ++round) {
        UINT needed = 0;
        UINT given = static_cast<UINT>(processes.size());
        ::DWORD reasons = 0;
        const ::DWORD error =
            ::RmGetList(session.Handle(), &needed, &given, processes.empty() ? nullptr : processes.data(), &reasons);
        if (error == ERROR_SUCCESS) {
            processes.resize(given);
            return processes;
        }
        if (error != ERROR_MORE_DATA) {
            FailWith(error);
            return std::nullopt;
        }
        processes.resize(needed + 4);
    }
    FailWith(ERROR_MORE_DATA);
    return std::nullopt;
}

// The name of the program file of `holder`, while it is still the process the session saw (a new one may
// have its id now); empty once it has ended or may not be asked.
std::wstring ProgramFileName(const RM_UNIQUE_PROCESS& holder)
{
    const UniqueHandle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, holder.dwProcessId));
    FILETIME created{};
    FILETIME exited{};
    FILETIME kernel{};
    FILETIME user{};
    if (!process.Valid() || ::GetProcessTimes(process.Get(), &created, &exited, &kernel, &user) == FALSE ||
        ::CompareFileTime(&created, &holder.ProcessStartTime) != 0) {
        return {};
    }
    std::wstring image(MAX_PATH, L'\0');
    for (;;) {
        auto length = static_cast<::DWORD>(image.size());
        if (::QueryFullProcessImageNameW(process.Get(), 0, image.data(), &length) != FALSE) {
            image.resize(length);
            break;
        }
        if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER || image.size() >= 32768) return {};
        image.resize(image.size() * 2);
    }
    return image.substr(image.find_last_of(L"\\/") + 1);
}

}  // namespace

std::vector<std::string> HolderNames(const std::vector<RM_PROCESS_INFO>& processes)
{
    std::set<std::string> names;
    for (const RM_PROCESS_INFO& process : processes) {
        if (process.Process.dwProcessId == ::GetCurrentProcessId()) continue;
        std::wstring name = process.strAppName;
        if (name.empty()) name = ProgramFileName(process.Process);
        if (!name.empty()) names.insert(WideToAnsi(FromApi(name.c_str(), name.size())));
    }
    return {names.begin(), names.end()};
}

}  // namespace windows

using namespace windows;

std::vector<std::string> ProgramsHolding(const WideString& path)
{
    const WideString full = GetFullPathNameW(path);
    if (full.empty()) return {};
    const std::wstring api = ApiPath(ApiText(full));
    // A missing file is told apart from one that nobody holds: the Restart Manager takes any name,
    // and tells of nobody for one that names nothing.
    if (::GetFileAttributesW(api.c_str()) == INVALID_FILE_ATTRIBUTES) return {};
    const auto processes = ProcessesUsing(api);
    if (!processes) return {};
    std::vector<std::string> names = HolderNames(*processes);
    ::SetLastError(ERROR_SUCCESS);
    return names;
}

}  // namespace win32
