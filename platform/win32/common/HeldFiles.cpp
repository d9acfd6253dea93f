// Waiting out short-lived holders on every host: which failures they cause, and the pauses.
#include "win32/HeldFiles.h"

#include "win32/FileAttributes.h"
#include "win32/FileSearch.h"
#include "win32/LastError.h"
#include "win32/common/WhileHeld.h"

#include <atomic>
#include <optional>
#include <utility>

namespace win32 {

namespace {

std::atomic<HeldFileWaiter*> currentWaiter{nullptr};

bool IsReadOnly(DWORD attributes) { return attributes != InvalidFileAttributes && (attributes & faReadOnly) != 0; }

bool IsFolder(DWORD attributes) { return attributes != InvalidFileAttributes && (attributes & faDirectory) != 0; }

// Whether the folder `path` holds files alone, which a holder may keep there for a moment as
// deletions still pending (Windows lists them until the last holder lets go). A folder in it is
// content that stays, which no waiting removes; so is whatever a folder shows no file of (one
// that cannot be listed, or whose entries lie deeper than a path can name).
bool HoldsOnlyFiles(const WideString& path)
{
    FindHandle search;
    TSearchRec entry;
    bool files = false;
    for (bool found = FindFirst(path + u"\\*", faAnyFile, search, entry); found; found = FindNext(search, entry)) {
        if (entry.Name == u"." || entry.Name == u"..") continue;
        if ((entry.Attr & faDirectory) != 0) return false;
        files = true;
    }
    return files;
}

// Whether `error` is one that a program holding `path` for a moment makes `service` fail with;
// `planted`: the seam made it up, as such a program would. Access denied is one only where
// nothing else explains it: a read-only entry is refused for good, and so is a folder where a file
// is wanted, and so is every denial of a host whose holders deny nothing.
bool IsHolders(FileService service, DWORD error, bool planted, const WideString& path, const WideString& other)
{
    switch (error) {
    case ErrorSharingViolation:
    case ErrorLockViolation:
    case ErrorDeletePending: return true;
    case ErrorDirNotEmpty: return service == FileService::RemoveFolder && HoldsOnlyFiles(path);
    case ErrorAccessDenied: {
        if (service == FileService::OpenExclusive || (!planted && !host::HoldersDenyAccess())) return false;
        const DWORD attributes = GetFileAttributesW(path);
        if (attributes == InvalidFileAttributes || IsReadOnly(attributes)) return false;
        if (!other.empty() && IsReadOnly(GetFileAttributesW(other))) return false;
        // A folder is renamed or removed, never deleted, copied or read as a file.
        return service == FileService::Move || service == FileService::MoveCheck ||
               service == FileService::RemoveFolder || !IsFolder(attributes);
    }
    default: return false;
    }
}

}  // namespace

HeldFileWaiter::~HeldFileWaiter() = default;

HeldFileWaiter* SetHeldFileWaiter(HeldFileWaiter* waiter) { return currentWaiter.exchange(waiter); }

}  // namespace win32

namespace win32::common {

namespace {

// A try that a holder made fail, while a waiter is set: what the waiter is told.
struct HeldTry {
    HeldFileWaiter& waiter;
    WideString path;
    DWORD error;
};

// The last try's failure, when a holder caused it and a waiter is set; the last error stays the try's.
template <typename Paths>
std::optional<HeldTry> HeldFailure(FileService service, bool planted, const Paths& paths)
{
    const DWORD error = GetLastError();
    HeldFileWaiter* const waiter = currentWaiter.load();
    if (waiter == nullptr) return std::nullopt;
    const auto [path, other] = paths();
    const bool held = IsHolders(service, error, planted, path, other);
    SetLastError(error);
    if (!held) return std::nullopt;
    return HeldTry{*waiter, path, error};
}

// The tries of `operation`, the paths it works on named by `paths` once they are needed.
template <typename Paths>
bool Tries(FileService service, const std::function<bool()>& operation, const Paths& paths)
{
    bool planted = false;
    const auto tryOnce = [&] {
        const DWORD injected = PlantedFailure(service);
        planted = injected != ErrorSuccess;
        if (planted) {
            SetLastError(injected);
            return false;
        }
        return operation();
    };
    if (tryOnce()) return true;
    for (const DWORD pause : HeldFilePauses) {
        const std::optional<HeldTry> held = HeldFailure(service, planted, paths);
        if (!held) return false;
        const bool waited = held->waiter.WaitBeforeRetry(held->path, held->error, pause);
        SetLastError(held->error);
        if (!waited) return false;
        if (tryOnce()) return true;
    }
    if (const std::optional<HeldTry> held = HeldFailure(service, planted, paths)) {
        held->waiter.StillHeld(held->path, held->error);
        SetLastError(held->error);
    }
    return false;
}

}  // namespace

bool WhileHeld(FileService service, const WideString& path, const std::function<bool()>& operation,
               const WideString& other)
{
    return Tries(service, operation, [&] { return std::pair<const WideString&, const WideString&>(path, other); });
}

bool WhileHeld(FileService service, const host::Path& path, const host::Path& other,
               const std::function<bool()>& operation)
{
    return Tries(service, operation, [&] {
        return std::pair(host::WindowsPathOf(path), other.empty() ? WideString() : host::WindowsPathOf(other));
    });
}

}  // namespace win32::common
