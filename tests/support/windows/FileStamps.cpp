// SetAccessAndWriteTimes on Windows hosts: SetFileTime, in 100-nanosecond steps since 1601.
#include "FileStamps.h"

#include <windows.h>

#include <memory>

namespace testing_support {

namespace {

// Sets a file's access and write times from seconds since 1970. FileTimeOf shifts them to the 1601
// epoch and splits the ticks into the two halves that SetFileTime takes.
constexpr std::int64_t SecondsFrom1601To1970 = 11644473600;

FILETIME FileTimeOf(std::int64_t secondsSince1970)
{
    // Second 0 becomes 116444736000000000 ticks, second 1 exactly 10000000 more.
    const auto ticks = static_cast<std::uint64_t>(secondsSince1970 + SecondsFrom1601To1970) * 10000000u;
    return FILETIME{static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
}

}  // namespace

bool SetAccessAndWriteTimes(const std::filesystem::path& path, std::int64_t lastAccess, std::int64_t lastWrite)
{
    // Backup semantics let CreateFileW open folders as well as files.
    const HANDLE opened = ::CreateFileW(path.wstring().c_str(), FILE_WRITE_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (opened == INVALID_HANDLE_VALUE) return false;
    const std::unique_ptr<void, decltype(&::CloseHandle)> file(opened, &::CloseHandle);
    const FILETIME access = FileTimeOf(lastAccess);
    const FILETIME write = FileTimeOf(lastWrite);
    // The null pointer leaves the creation time as it was.
    return ::SetFileTime(file.get(), nullptr, &access, &write) != FALSE;
}

}  // namespace testing_support
