// CreateOutputFile on Linux hosts: a descriptor written with write(2), held by an exclusive flock before it is
// emptied, the read-only rule checked first.
#include "win32/OutputFile.h"

#include "win32/DriveMapping.h"
#include "win32/LastError.h"
#include "win32/posix/HostEntry.h"
#include "win32/posix/HostErrors.h"
#include "win32/posix/UniqueFd.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace win32 {

namespace posix {
namespace {

class HostOutputFile : public OutputFile {
public:
    explicit HostOutputFile(UniqueFd file) : file_(std::move(file)) {}

    bool Write(std::string_view bytes) override
    {
        while (!bytes.empty()) {
            const ssize_t written = ::write(file_.Get(), bytes.data(), bytes.size());
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) return written < 0 ? FailWithErrno() : FailWith(ErrorDiskFull);
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
        return true;
    }

private:
    UniqueFd file_;
};

// Takes `file` for this writer alone, as a handle that shares only reading holds it on Windows: a
// lock on the open file, so a second writer (of this process or another) is refused until the first
// closes it. False, with the last error set, when another writer holds it.
bool HoldAlone(const UniqueFd& file)
{
    for (;;) {
        if (::flock(file.Get(), LOCK_EX | LOCK_NB) == 0) return true;
        if (errno == EINTR) continue;
        if (errno == EWOULDBLOCK) return FailWith(ErrorSharingViolation);
        // A file system that keeps no locks (some network and FUSE ones): the log is written all the
        // same, without the hold, since the log matters less than the installation it tells of.
        if (errno == ENOLCK || errno == EOPNOTSUPP) return true;
        return FailWithErrno();
    }
}

}  // namespace
}  // namespace posix

using namespace posix;

std::unique_ptr<OutputFile> CreateOutputFile(const WideString& path, OutputCreation creation)
{
    const auto host = WindowsPathToHost(path);
    if (!host) {
        FailForPath(path);
        return nullptr;
    }
    const bool replacing = creation == OutputCreation::Always;
    // Windows refuses to empty a read-only file; as root the open itself would not. A new file
    // meets any existing name as one that exists, which O_EXCL says itself.
    if (replacing) {
        if (const auto status = LinkStatus(*host); status && S_ISREG(status->st_mode) && IsReadOnly(*status)) {
            FailWith(ErrorAccessDenied);
            return nullptr;
        }
    }
    // Not emptied as it opens: another writer may hold it, whose lines must stay as they are.
    UniqueFd file(::open(host->c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | (replacing ? 0 : O_EXCL), 0644));
    if (!file.Valid()) {
        if (errno == EEXIST) {
            FailWith(ErrorFileExists);
        } else {
            FailWithErrno(*host);
        }
        return nullptr;
    }
    if (!HoldAlone(file)) return nullptr;
    if (replacing && ::ftruncate(file.Get(), 0) != 0) {
        FailWithErrno();
        return nullptr;
    }
    return std::make_unique<HostOutputFile>(std::move(file));
}

}  // namespace win32
