// Copy machinery of the POSIX file services on Linux: O_TMPFILE copies named by linkat, renameat2 moves.
#include "win32/posix/HostCopy.h"

#include "win32/posix/HostPath.h"
#include "win32/posix/UniqueFd.h"

#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <optional>
#include <utility>
#include <vector>

namespace win32::posix {
namespace {

constexpr const char* DosAttributeName = "user.DOSATTRIB";
constexpr int TemporaryNameAttempts = 100;

// A hidden name in `folder` that no other copy is using, for this process or any other.
std::string TemporaryNameIn(const std::string& folder)
{
    static std::atomic<unsigned> counter{0};
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    char name[64];
    std::snprintf(name, sizeof name, ".tamborels-%d-%u-%lx.tmp", static_cast<int>(::getpid()), counter++,
                  static_cast<unsigned long>(now.tv_nsec));
    return JoinHostPath(folder, name);
}

// A temporary name that is removed again unless the copy that bears it took its final name.
class TemporaryEntry {
public:
    TemporaryEntry() = default;
    explicit TemporaryEntry(std::string path) : path_(std::move(path)) {}
    TemporaryEntry(TemporaryEntry&& other) noexcept : path_(std::exchange(other.path_, {})) {}
    TemporaryEntry& operator=(TemporaryEntry&& other) noexcept
    {
        if (this != &other) {
            Remove();
            path_ = std::exchange(other.path_, {});
        }
        return *this;
    }
    TemporaryEntry(const TemporaryEntry&) = delete;
    TemporaryEntry& operator=(const TemporaryEntry&) = delete;
    ~TemporaryEntry() { Remove(); }

    bool Named() const { return !path_.empty(); }
    const std::string& Path() const { return path_; }

    // Renames the entry to `destination`; from then on it is no longer temporary.
    bool Place(const std::string& destination, Placement placement)
    {
        const bool placed = placement == Placement::ReplaceExisting
                                ? ::rename(path_.c_str(), destination.c_str()) == 0
                                : RenameNoReplace(path_, destination);
        if (placed) path_.clear();
        return placed;
    }

private:
    void Remove()
    {
        if (path_.empty()) return;
        const int error = errno;  // the caller reports why the copy failed, not why this clean-up did
        ::unlink(path_.c_str());
        errno = error;
        path_.clear();
    }

    std::string path_;
};

// Creates a temporary name in `folder` with `create(path)`, which returns false with EEXIST
// when the name is taken.
template <typename Create>
TemporaryEntry MakeTemporary(const std::string& folder, Create create)
{
    for (int attempt = 0; attempt < TemporaryNameAttempts; ++attempt) {
        std::string path = TemporaryNameIn(folder);
        if (create(path)) return TemporaryEntry(std::move(path));
        if (errno != EEXIST) break;
    }
    return {};
}

bool ProcFdAvailable()
{
    static const bool available = ::access("/proc/self/fd", X_OK) == 0;
    return available;
}

// The file a copy is written into: unnamed (O_TMPFILE) where the file system allows, so
// nothing at all is left behind by a copy that fails or is killed; else under a hidden
// temporary name.
class PendingFile {
public:
    explicit PendingFile(std::string folder) : folder_(std::move(folder))
    {
        if (ProcFdAvailable()) {
            fd_.Reset(::open(folder_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
            if (fd_.Valid()) return;
        }
        name_ = MakeTemporary(folder_, [this](const std::string& path) {
            fd_.Reset(::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600));
            return fd_.Valid();
        });
    }

    bool Valid() const { return fd_.Valid(); }
    int Fd() const { return fd_.Get(); }

    bool Place(const std::string& destination, Placement placement)
    {
        if (!name_.Named()) {
            const std::string self = "/proc/self/fd/" + std::to_string(fd_.Get());
            const auto link = [&self](const std::string& path) {
                return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0;
            };
            // linkat refuses an existing name, which is exactly KeepExisting; replacing
            // needs a name of its own first, for the one rename over the old file.
            if (placement == Placement::KeepExisting) return link(destination);
            name_ = MakeTemporary(folder_, link);
            if (!name_.Named()) return false;
        }
        return name_.Place(destination, placement);
    }

private:
    std::string folder_;
    UniqueFd fd_;
    TemporaryEntry name_;  // unnamed while empty
};

// Copies from the current offset of `from` to the end. copy_file_range shares extents or
// copies inside the kernel; sendfile serves where it refuses (across file systems), and a
// plain read/write loop where neither applies.
bool CopyContent(int from, int to)
{
    enum class Method { Range, SendFile, ReadWrite };
    constexpr std::size_t Chunk = std::size_t{1} << 30;
    Method method = Method::Range;
    std::vector<char> buffer;
    for (;;) {
        ssize_t copied = 0;
        switch (method) {
        case Method::Range:
            copied = ::copy_file_range(from, nullptr, to, nullptr, Chunk, 0);
            break;
        case Method::SendFile:
            copied = ::sendfile(to, from, nullptr, Chunk);
            break;
        case Method::ReadWrite: {
            buffer.resize(std::size_t{1} << 17);
            copied = ::read(from, buffer.data(), buffer.size());
            for (ssize_t written = 0; copied > 0 && written < copied;) {
                const ssize_t part = ::write(to, buffer.data() + written, static_cast<std::size_t>(copied - written));
                if (part < 0 && errno != EINTR) return false;
                if (part > 0) written += part;
            }
            break;
        }
        }
        if (copied > 0) continue;
        if (copied == 0) return true;
        if (errno == EINTR) continue;
        const bool refused = errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP;
        if (method == Method::Range && (refused || errno == EXDEV)) {
            method = Method::SendFile;
        } else if (method == Method::SendFile && refused) {
            method = Method::ReadWrite;
        } else {
            return false;
        }
    }
}

// The raw user.DOSATTRIB record through `get(buffer, size)`: empty when there is none,
// nothing when it cannot be read. Kept raw, so whatever Samba or Wine wrote survives.
template <typename Get>
std::optional<std::vector<char>> ReadDosRecord(Get get)
{
    for (;;) {
        const ssize_t size = get(nullptr, 0);
        if (size < 0) {
            if (errno == ENODATA || errno == EOPNOTSUPP) return std::vector<char>{};
            return std::nullopt;
        }
        std::vector<char> value(static_cast<std::size_t>(size));
        const ssize_t length = get(value.data(), value.size());
        if (length >= 0) {
            value.resize(static_cast<std::size_t>(length));
            return value;
        }
        if (errno != ERANGE) return std::nullopt;  // ERANGE: it grew in between
    }
}

bool CopyDosRecord(int from, int to)
{
    const auto record = ReadDosRecord(
        [from](void* value, std::size_t size) { return ::fgetxattr(from, DosAttributeName, value, size); });
    if (!record) return false;
    // A file system without extended attributes cannot keep hidden, system or archive:
    // the copy fails rather than lose them, as SetFileAttributesW fails there.
    return record->empty() || ::fsetxattr(to, DosAttributeName, record->data(), record->size(), 0) == 0;
}

bool SyncFolder(const std::string& folder)
{
    const UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return fd.Valid() && ::fsync(fd.Get()) == 0;
}

std::optional<std::string> ReadLink(const std::string& path, std::size_t sizeHint)
{
    std::string target(sizeHint + 1, '\0');
    for (;;) {
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length < 0) return std::nullopt;
        if (static_cast<std::size_t>(length) < target.size()) {
            target.resize(static_cast<std::size_t>(length));
            return target;
        }
        target.resize(target.size() * 2);  // the link was replaced by a longer one
    }
}

bool CopyLink(const std::string& source, const struct stat& status, const std::string& destination,
              Placement placement, bool durable)
{
    const auto target = ReadLink(source, static_cast<std::size_t>(status.st_size));
    if (!target) return false;
    const std::string folder = HostParentPath(destination);
    TemporaryEntry link = MakeTemporary(
        folder, [&target](const std::string& path) { return ::symlink(target->c_str(), path.c_str()) == 0; });
    if (!link.Named()) return false;
    const timespec times[2] = {{0, UTIME_OMIT}, status.st_mtim};
    if (::utimensat(AT_FDCWD, link.Path().c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) return false;
    return link.Place(destination, placement) && (!durable || SyncFolder(folder));
}

}  // namespace

bool CopyOpenFile(int source, const struct stat& status, const std::string& destination, Placement placement,
                  bool durable)
{
    const std::string folder = HostParentPath(destination);
    PendingFile copy(folder);
    if (!copy.Valid() || !CopyContent(source, copy.Fd()) || !CopyDosRecord(source, copy.Fd())) return false;
    // The mode after the content, since a write drops set-user-ID bits for a caller
    // without CAP_FSETID; the time last, since every write before would move it.
    if (::fchmod(copy.Fd(), status.st_mode & 07777) != 0) return false;
    const timespec times[2] = {{0, UTIME_OMIT}, status.st_mtim};
    if (::futimens(copy.Fd(), times) != 0) return false;
    if (durable && ::fsync(copy.Fd()) != 0) return false;
    return copy.Place(destination, placement) && (!durable || SyncFolder(folder));
}

bool CopyEntry(const std::string& source, const struct stat& status, const std::string& destination,
               Placement placement, bool durable)
{
    if (S_ISLNK(status.st_mode)) return CopyLink(source, status, destination, placement, durable);
    if (!S_ISREG(status.st_mode)) {
        errno = EINVAL;
        return false;
    }
    // O_NONBLOCK and O_NOFOLLOW: should the entry be swapped for a FIFO or a link in the
    // meantime, the open neither hangs nor leads elsewhere, and the check below refuses it.
    const UniqueFd input(::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat opened {};
    if (!input.Valid() || ::fstat(input.Get(), &opened) != 0) return false;
    if (!S_ISREG(opened.st_mode)) {
        errno = EINVAL;
        return false;
    }
    return CopyOpenFile(input.Get(), opened, destination, placement, durable);
}

bool MoveEntryAcross(const std::string& source, const struct stat& status, const std::string& destination,
                     Placement placement)
{
    // Durable, because the source is about to go: after a power loss, the copy must be there.
    if (!CopyEntry(source, status, destination, placement, true)) return false;
    if (::unlink(source.c_str()) == 0) return true;
    const int error = errno;
    if (placement == Placement::KeepExisting) ::unlink(destination.c_str());
    errno = error;
    return false;
}

bool RenameNoReplace(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;

    // The file system refuses the flag (EINVAL also means a folder into itself, which the
    // rename below refuses again). A file or link is linked under the new name, which
    // fails on an existing name, and then loses its old one: no instant lets it replace.
    struct stat status {};
    if (::lstat(from.c_str(), &status) != 0) return false;
    if (!S_ISDIR(status.st_mode)) {
        if (::link(from.c_str(), to.c_str()) == 0) {
            if (::unlink(from.c_str()) == 0) return true;
            const int error = errno;
            ::unlink(to.c_str());
            errno = error;
            return false;
        }
        if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK) return false;
    }
    // No hard links here, or a folder: test, then rename. A folder can replace only an
    // empty folder that appeared in between, so nothing is lost in that window.
    struct stat existing {};
    if (::lstat(to.c_str(), &existing) == 0) {
        errno = EEXIST;
        return false;
    }
    if (errno != ENOENT) return false;
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool CopyFolderAttributes(const std::string& source, const struct stat& status, const std::string& destination)
{
    const auto record = ReadDosRecord([&source](void* value, std::size_t size) {
        return ::lgetxattr(source.c_str(), DosAttributeName, value, size);
    });
    if (!record) return false;
    if (!record->empty() &&
        ::lsetxattr(destination.c_str(), DosAttributeName, record->data(), record->size(), 0) != 0)
        return false;
    if (::chmod(destination.c_str(), status.st_mode & 07777) != 0) return false;
    const timespec times[2] = {{0, UTIME_OMIT}, status.st_mtim};
    return ::utimensat(AT_FDCWD, destination.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

}  // namespace win32::posix
