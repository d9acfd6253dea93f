// LockFolderW on Windows hosts: a named mutex of every session for the folder's final path, which the system drops
// once its owner and the programs it started have ended.
#include "win32/FolderLock.h"

#include "win32/CaseFolding.h"
#include "win32/LastError.h"
#include "win32/common/WhileHeld.h"
#include "win32/windows/HeldFolderLocks.h"
#include "win32/windows/WinEntry.h"
#include "win32/windows/WinErrors.h"
#include "win32/windows/WinText.h"

#include <cstdint>
#include <cwchar>
#include <mutex>
#include <vector>

namespace win32 {

using namespace windows;

namespace {

// The mutex handles of the locks held now, for CreateProcessA to hand on.
class HeldLocks {
public:
    void Add(HANDLE mutex)
    {
        const std::lock_guard lock(mutex_);
        mutexes_.push_back(mutex);
    }

    void Remove(HANDLE mutex)
    {
        const std::lock_guard lock(mutex_);
        std::erase(mutexes_, mutex);
    }

    // Under the mutex, so that no lock goes while its handle is copied.
    bool HandTo(HANDLE process)
    {
        const std::lock_guard lock(mutex_);
        for (const HANDLE mutex : mutexes_) {
            HANDLE copy = nullptr;
            // The copy belongs to `process`: the system closes it as that process ends.
            if (::DuplicateHandle(::GetCurrentProcess(), mutex, process, &copy, 0, FALSE, DUPLICATE_SAME_ACCESS) ==
                FALSE) {
                return false;
            }
        }
        return true;
    }

private:
    std::mutex mutex_;
    std::vector<HANDLE> mutexes_;
};

HeldLocks& LocksHeldNow()
{
    // Never destroyed: a lock that goes during static destruction still leaves the list.
    static auto* const locks = new HeldLocks;
    return *locks;
}

}  // namespace

// Holding the mutex's handle is holding the lock: the mutex lives while a handle does.
class FolderLock::Hold {
public:
    explicit Hold(UniqueHandle mutex) : mutex_(std::move(mutex)) { LocksHeldNow().Add(mutex_.Get()); }
    ~Hold() { LocksHeldNow().Remove(mutex_.Get()); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    UniqueHandle mutex_;
};

bool windows::HandHeldFolderLocksTo(HANDLE process) { return LocksHeldNow().HandTo(process); }

FolderLock::FolderLock() = default;
FolderLock::FolderLock(std::unique_ptr<Hold> hold) : hold_(std::move(hold)) {}
FolderLock::FolderLock(FolderLock&&) noexcept = default;
FolderLock& FolderLock::operator=(FolderLock&&) noexcept = default;
FolderLock::~FolderLock() = default;

FolderLock LockFolderW(const WideString& path)
{
    if (const DWORD planted = common::PlantedFailure(FileService::LockFolder); planted != ErrorSuccess) {
        FailWith(planted);
        return {};
    }
    if (path.empty()) {
        FailWith(ERROR_PATH_NOT_FOUND);
        return {};
    }
    // The folder's final path, whatever link or spelling named it, without regard to case.
    const UniqueHandle folder = OpenEntry(ApiText(path), FILE_READ_ATTRIBUTES, true);
    wchar_t final[32768];
    const ::DWORD length =
        folder.Valid() ? ::GetFinalPathNameByHandleW(folder.Get(), final, 32768, FILE_NAME_NORMALIZED) : 0;
    if (length == 0 || length >= 32768) return {};
    BY_HANDLE_FILE_INFORMATION information{};
    if (::GetFileInformationByHandle(folder.Get(), &information) == FALSE) return {};
    if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        FailWith(ERROR_DIRECTORY);
        return {};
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
        return {};
    }
    if (!mutex.Valid()) return {};
    if (::GetLastError() == ERROR_ALREADY_EXISTS) {
        FailWith(ERROR_LOCK_VIOLATION);
        return {};
    }
    return FolderLock(std::make_unique<FolderLock::Hold>(std::move(mutex)));
}

}  // namespace win32
