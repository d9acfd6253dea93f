// CopyFileW's one try on Windows hosts: a link source is followed, the copy appears whole or not at all.
#include "win32/common/HostFileServices.h"

#include "win32/windows/WinEntry.h"
#include "win32/windows/WinErrors.h"
#include "win32/windows/WinText.h"

#include <atomic>
#include <cwchar>

namespace win32 {

using namespace windows;

namespace {

std::wstring TemporaryBeside(const std::wstring& destination)
{
    static std::atomic<unsigned> counter{0};
    const std::size_t cut = destination.find_last_of(L"\\/:");
    const std::wstring folder = cut == std::wstring::npos ? std::wstring() : destination.substr(0, cut + 1);
    wchar_t name[64];
    std::swprintf(name, 64, L".tamborels-%lu-%u.tmp", static_cast<unsigned long>(::GetCurrentProcessId()), counter++);
    return folder + name;
}

}  // namespace

bool host::CopyFileOnce(const WideString& from, const WideString& to, bool failIfExists)
{
    if (from.empty() || to.empty()) return FailWith(ERROR_PATH_NOT_FOUND);
    const std::wstring source = ApiPath(ApiText(from));
    const std::wstring target = ApiPath(ApiText(to));
    const auto followed = EntryStatus(source, true);
    if (!followed) return false;
    if ((followed->attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return FailWith(ERROR_ACCESS_DENIED);

    if (const auto existing = EntryStatus(target)) {
        if (failIfExists) return FailWith(ERROR_FILE_EXISTS);
        if (SameFile(existing->identity, followed->identity)) {
            return FailWith(ERROR_SHARING_VIOLATION);  // onto itself
        }
        const ::DWORD refused = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN;
        if ((existing->attributes & refused) != 0) return FailWith(ERROR_ACCESS_DENIED);
    }
    // Written under a temporary name and named only once complete; a link in the way is
    // replaced as a link, never written through.
    const std::wstring pending = TemporaryBeside(target);
    if (::CopyFileW(source.c_str(), pending.c_str(), TRUE) == FALSE) return false;
    const ::DWORD flags = failIfExists ? 0 : MOVEFILE_REPLACE_EXISTING;
    if (::MoveFileExW(pending.c_str(), target.c_str(), flags) != FALSE) return true;
    const ::DWORD error = ::GetLastError();
    ::SetFileAttributesW(pending.c_str(), FILE_ATTRIBUTE_NORMAL);
    ::DeleteFileW(pending.c_str());
    return FailWith(error == ERROR_ALREADY_EXISTS ? ERROR_FILE_EXISTS : error);
}

}  // namespace win32
