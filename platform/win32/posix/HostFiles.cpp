// The shared logic's file primitives on Linux hosts: lstat, readdir, renameat2, O_TMPFILE copies, errno told as last errors.
#include "win32/common/HostFiles.h"

#include "win32/DriveMapping.h"
#include "win32/LastError.h"
#include "win32/common/ListingOrder.h"
#include "win32/common/ReportedIdentity.h"
#include "win32/posix/HostCopy.h"
#include "win32/posix/HostEntry.h"
#include "win32/posix/HostErrors.h"
#include "win32/posix/HostPath.h"

#include <dirent.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace win32::host {

namespace {

// No listing, the last error telling why: the folder itself missing is a path not found, whatever
// its parent.
std::nullopt_t FolderUnread()
{
    if (errno == ENOENT) {
        posix::FailWith(ErrorPathNotFound);
    } else {
        posix::FailWithErrno();
    }
    return std::nullopt;
}

// What the path leads to, every link on the way and at its end followed.
std::optional<struct stat> FollowedStatus(const Path& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return std::nullopt;
    return status;
}

posix::Placement HostPlacement(Placement placement)
{
    return placement == Placement::KeepExisting ? posix::Placement::KeepExisting : posix::Placement::ReplaceExisting;
}

}  // namespace

std::optional<Path> HostPathOf(const WideString& windowsPath)
{
    auto host = WindowsPathToHost(windowsPath);
    if (!host) posix::FailForPath(windowsPath);
    return host;
}

WideString WindowsNameOf(const Path& name) { return posix::HostNameToWide(name); }

WideString WindowsPathOf(const Path& path) { return HostPathToWindows(path); }

std::optional<WideString> ReachingWindowsPathOf(const Path& path)
{
    auto windows = WindowsPathNaming(path);
    if (!windows) posix::FailWith(ErrorBadPathname);
    return windows;
}

Path Join(const Path& folder, const Path& name) { return posix::JoinHostPath(folder, name); }

Path NameOf(const Path& path) { return Path(posix::HostBaseName(path)); }

Path FolderOf(const Path& path) { return posix::HostParentPath(path); }

Path WithoutTrailingSeparators(const Path& path)
{
    Path trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    return trimmed;
}

Path Canonical(const Path& path)
{
    std::string existing = WithoutTrailingSeparators(path);
    std::string rest;
    for (;;) {
        const std::unique_ptr<char, void (*)(void*)> resolved(::realpath(existing.c_str(), nullptr), &std::free);
        if (resolved) return rest.empty() ? std::string(resolved.get()) : Join(resolved.get(), rest);
        if (existing == "/" || existing == ".") return path;
        const std::string name = NameOf(existing);
        rest = rest.empty() ? name : Join(name, rest);
        existing = FolderOf(existing);
    }
}

std::optional<Path> LinkTargetOf(const Path& path)
{
    std::string target(4096, '\0');
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length < 0 || static_cast<std::size_t>(length) >= target.size()) return std::nullopt;
    target.resize(static_cast<std::size_t>(length));
    return target.starts_with('/') ? target : Join(FolderOf(path), target);
}

bool IsWithin(const Path& inner, const Path& outer)
{
    return inner == outer || outer == "/" ||
           (inner.size() > outer.size() && inner.starts_with(outer) && inner[outer.size()] == '/');
}

std::optional<EntryStatus> StatusOf(const Path& path, Links links)
{
    const auto status = links == Links::Followed ? FollowedStatus(path) : posix::LinkStatus(path);
    if (!status) {
        posix::FailWithErrno(path);
        return std::nullopt;
    }
    EntryStatus entry;
    entry.kind = S_ISDIR(status->st_mode)   ? Kind::Folder
                 : S_ISREG(status->st_mode) ? Kind::File
                 : S_ISLNK(status->st_mode) ? Kind::Link
                                            : Kind::Other;
    entry.identity = common::AsReported({status->st_dev, status->st_ino, std::nullopt});
    entry.size = static_cast<std::uint64_t>(status->st_size);
    entry.native = *status;
    return entry;
}

std::optional<Kind> TargetKindOf(const Path& path)
{
    const auto status = FollowedStatus(path);
    if (!status) {
        posix::FailWithErrno(path);
        return std::nullopt;
    }
    return S_ISDIR(status->st_mode) ? Kind::Folder : S_ISREG(status->st_mode) ? Kind::File : Kind::Other;
}

DWORD AttributesOf(const Path& path, const EntryStatus& status)
{
    return posix::AttributesOf(path, status.native, posix::HostBaseName(path));
}

DWORD OwnAttributesOf(const Path& path, const EntryStatus& status)
{
    return posix::AttributesOf(path, status.native, posix::HostBaseName(path), posix::Stored::LeftOut);
}

// Whether an entry of this listed type (DT_DIR, DT_LNK, ... or DT_UNKNOWN where the host does not
// say) may be a folder: a folder, a link (to one, perhaps), or an entry of no type given.
bool MayBeFolder(unsigned char type) { return type == DT_DIR || type == DT_LNK || type == DT_UNKNOWN; }

namespace {

class HostFolderStream : public FolderStream {
public:
    explicit HostFolderStream(DIR* stream) : stream_(stream, &::closedir) {}

    std::optional<ListedEntry> Next() override
    {
        for (;;) {
            errno = 0;
            const dirent* entry = ::readdir(stream_.get());
            if (entry == nullptr) {
                if (errno != 0) return FolderUnread();
                posix::FailWith(ErrorNoMoreFiles);
                return std::nullopt;
            }
            const std::string_view name = entry->d_name;
            if (name != "." && name != "..") return ListedEntry{std::string(name), MayBeFolder(entry->d_type), std::nullopt};
        }
    }

private:
    std::unique_ptr<DIR, int (*)(DIR*)> stream_;
};

}  // namespace

std::unique_ptr<FolderStream> OpenFolderStream(const Path& folder)
{
    DIR* stream = ::opendir(folder.c_str());
    if (stream == nullptr) {
        FolderUnread();
        return nullptr;
    }
    return std::make_unique<HostFolderStream>(stream);
}

std::optional<std::vector<ListedEntry>> ListFolder(const Path& folder)
{
    const std::unique_ptr<DIR, int (*)(DIR*)> stream(::opendir(folder.c_str()), &::closedir);
    if (!stream) return FolderUnread();
    // The entries are counted first, so that the list is made once at its size: grown by doubling,
    // a listing of 100,000 names would hold two copies at once, and half again their memory after.
    std::size_t count = 0;
    while (::readdir(stream.get()) != nullptr) ++count;
    ::rewinddir(stream.get());
    std::vector<ListedEntry> entries;
    entries.reserve(count);
    errno = 0;
    while (const dirent* entry = ::readdir(stream.get())) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") entries.push_back({std::string(name), MayBeFolder(entry->d_type), std::nullopt});
    }
    if (errno != 0) return FolderUnread();
    // readdir gives each file system's own order (creation, hash): the same folder on ext4 and on
    // tmpfs would install its archives in two orders, where Windows lists them in one.
    common::PutInListingOrder(entries, [](const ListedEntry& entry) { return WindowsNameOf(entry.name); });
    return entries;
}

// Linux has no mandatory locks: a file that another program holds is open to every other, and EACCES
// or EPERM is the answer of the modes or the file system, which no wait changes.
bool HoldersDenyAccess() { return false; }

bool MakeFolder(const Path& path) { return ::mkdir(path.c_str(), 0700) == 0 || posix::FailWithErrno(path); }

bool RemoveFolder(const Path& path) { return ::rmdir(path.c_str()) == 0 || posix::FailWithErrno(path); }

bool Rename(const Path& from, const Path& to, Placement placement)
{
    const bool renamed = placement == Placement::KeepExisting ? posix::RenameNoReplace(from, to)
                                                              : ::rename(from.c_str(), to.c_str()) == 0;
    return renamed || posix::FailWithErrno(to);
}

bool CopyEntry(const Path& from, const EntryStatus& status, const Path& to, Placement placement, bool durable)
{
    return posix::CopyEntry(from, status.native, to, HostPlacement(placement), durable) || posix::FailWithErrno(to);
}

bool MoveEntryAcross(const Path& from, const EntryStatus& status, const Path& to, Placement placement)
{
    return posix::MoveEntryAcross(from, status.native, to, HostPlacement(placement)) || posix::FailWithErrno(to);
}

std::optional<VolumeSpace> SpaceOf(const Path& path)
{
    struct statvfs volume {};
    if (::statvfs(path.c_str(), &volume) != 0) {
        posix::FailWithErrno(path);
        return std::nullopt;
    }
    // The blocks and inodes free to an unprivileged user: the file system keeps the rest for root.
    // A file system that counts no inodes (btrfs, ramfs, tmpfs made without a limit) says it has none.
    const std::uint64_t block = volume.f_frsize;
    const auto entries = volume.f_files != 0 ? std::optional<std::uint64_t>(volume.f_favail) : std::nullopt;
    return VolumeSpace{volume.f_bavail * block, volume.f_blocks * block, volume.f_bfree * block, entries};
}

bool CopyFolderAttributes(const Path& from, const EntryStatus& status, const Path& to)
{
    return posix::CopyFolderAttributes(from, status.native, to) || posix::FailWithErrno(to);
}

}  // namespace win32::host
