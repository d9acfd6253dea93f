// LockFolderW's lock on Windows hosts: a named mutex of every session for the folder's final path, which the system
// drops once its owner and the programs it started have ended.
#include "win32/common/HostFolderLock.h"

#include "win32/CaseFolding.h"
#include "win32/windows/HeldFolderLocks.h"
#include "win32/windows/WinEntry.h"
#include "win32/windows/WinErrors.h"
#include "win32/windows/WinText.h"

#include <cstdint>
#include <cwchar>

namespace win32 {

using namespace windows;

bool windows::HandHeldFolderLocksTo(HANDLE process)
{
    return common::HandEachHeldFolderLock([&](HANDLE mutex) {
        HANDLE copy = nullptr;
        // The copy belongs to `process`: the system closes it as that process ends.
        return ::DuplicateHandle(::GetCurrentProcess(), mutex, process, &copy, 0, FALSE, DUPLICATE_SAME_ACCESS) !=
               FALSE;
    });
}

// Holding the mutex's handle is holding the lock: the mutex lives while a handle does.
host::LockedFolder::~LockedFolder()
{
    if (handle_) UniqueHandle(*handle_).Reset();
}

std::optional<host::LockedFolder> host::LockFolderOnce(const WideString& path)
{
    if (path.empty()) {
        FailWith(ERROR_PATH_NOT_FOUND);
        return std::nullopt;
    }
    // The folder's final path, whatever link or spelling named it, without regard to case.
    const UniqueHandle folder = OpenEntry(ApiText(path), FILE_READ_ATTRIBUTES, true);
    wchar_t final[32768];
    const ::DWORD length =
        folder.Valid() ? ::GetFinalPathNameByHandleW(folder.Get(), final, 32768, FILE_NAME_NORMALIZED) : 0;
    if (length == 0 || length >= 32768) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION information{};
    if (::GetFileInformationByHandle(folder.Get(), &information) == FALSE) return std::nullopt;
    if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        FailWith(ERROR_DIRECTORY);
        return std::nullopt;
    }
    // A mutex name is short: the path's FNV-1a hash stands for it.
    std::uint64_t hash = 14695981039346656037ULL;
    for (::DWORD i = 0; i < length; ++i) {
        hash = (hash ^ UpperCaseUnit(static_cast<char16_t>(final[i]))) * 1099511628211ULL;
    }
    wchar_t name[64];
    // Global, not Local: a deployment tool installs from session 0 while a user may start the
    // setup in a session of their own, and each session has its own Local names.
    std::swprintf(name, 64, L"Global\\tamborels-setup-%016llx", static_cast<unsigned long long>(hash));
    UniqueHandle mutex(::CreateMutexW(nullptr, FALSE, name));
    // A mutex that another account made may refuse us access: it exists, so its maker still runs.
    if (!mutex.Valid() && ::GetLastError() == ERROR_ACCESS_DENIED) {
        FailWith(ERROR_LOCK_VIOLATION);
        return std::nullopt;
    }
    if (!mutex.Valid()) return std::nullopt;
    if (::GetLastError() == ERROR_ALREADY_EXISTS) {
        FailWith(ERROR_LOCK_VIOLATION);
        return std::nullopt;
    }
    return LockedFolder(mutex.Release());
}

}  // namespace win32
