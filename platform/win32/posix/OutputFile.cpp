// CreateOutputFile on Linux hosts: a descriptor written with write(2) and flushed with fsync, held by an exclusive
// flock before it is emptied, the read-only rule checked first; a pipe, a terminal or another device written as it is.
#include "win32/OutputFile.h"

#include "win32/DriveMapping.h"
#include "win32/FaultSeam.h"
#include "win32/LastError.h"
#include "win32/common/PlantedFailures.h"
#include "win32/posix/HostEntry.h"
#include "win32/posix/HostErrors.h"
#include "win32/posix/UniqueFd.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string>
#include <string_view>

namespace win32 {

namespace posix {
namespace {

// Whether `file` keeps the bytes written to it, which a flush takes to the disk: a file, or a disk itself.
bool KeepsBytes(const UniqueFd& file)
{
    struct stat status {};
    return ::fstat(file.Get(), &status) == 0 && (S_ISREG(status.st_mode) || S_ISBLK(status.st_mode));
}

class HostOutputFile : public OutputFile {
public:
    explicit HostOutputFile(UniqueFd file) : file_(std::move(file)), keepsBytes_(KeepsBytes(file_)) {}

    bool Write(std::string_view bytes) override
    {
        if (const DWORD planted = common::PlantedFailure(FileService::Write); planted != ErrorSuccess) {
            WriteAll(bytes.substr(0, bytes.size() / 2));
            return FailWith(planted);
        }
        return WriteAll(bytes);
    }

    bool WriteAll(std::string_view bytes)
    {
        while (!bytes.empty()) {
            const ssize_t written = ::write(file_.Get(), bytes.data(), bytes.size());
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) return written < 0 ? FailWithErrno() : FailWith(ErrorDiskFull);
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
        return true;
    }

    bool Flush() override
    {
        // A pipe or a terminal holds nothing a flush could keep, and fsync refuses them.
        if (const DWORD planted = common::PlantedFailure(FileService::Write); planted != ErrorSuccess) return FailWith(planted);
        if (!keepsBytes_) return true;
        while (::fsync(file_.Get()) != 0) {
            if (errno != EINTR) return FailWithErrno();
        }
        return true;
    }

private:
    UniqueFd file_;
    bool keepsBytes_;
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

// The output of this process that `host` names ("/dev/stdout", "/dev/fd/2", "/proc/self/fd/1"),
// written through a copy of its descriptor: from where that output stands, as a shell's redirection
// appends, never emptied nor held, whether a file, a pipe or a terminal lies behind it. Null for any
// other path.
std::unique_ptr<OutputFile> StandardStreamOf(const std::string& host)
{
    int descriptor = -1;
    if (host == "/dev/stdout") {
        descriptor = STDOUT_FILENO;
    } else if (host == "/dev/stderr") {
        descriptor = STDERR_FILENO;
    } else {
        for (const std::string_view folder : {"/dev/fd/", "/proc/self/fd/"}) {
            if (!host.starts_with(folder)) continue;
            const char* const last = host.data() + host.size();
            const auto [end, error] = std::from_chars(host.data() + folder.size(), last, descriptor);
            if (error != std::errc() || end != last) return nullptr;
        }
    }
    if (descriptor < 0) return nullptr;
    UniqueFd copy(::fcntl(descriptor, F_DUPFD_CLOEXEC, 0));
    if (!copy.Valid()) {
        FailWithErrno();
        return nullptr;
    }
    return std::make_unique<HostOutputFile>(std::move(copy));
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
    if (auto stream = StandardStreamOf(*host)) return stream;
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
    // A pipe, a terminal or a device has no content to empty and a reader of its own already:
    // it is written as it is, and holding it alone would keep nobody out.
    struct stat status {};
    if (::fstat(file.Get(), &status) == 0 && !S_ISREG(status.st_mode)) {
        return std::make_unique<HostOutputFile>(std::move(file));
    }
    if (!HoldAlone(file)) return nullptr;
    if (replacing && ::ftruncate(file.Get(), 0) != 0) {
        FailWithErrno();
        return nullptr;
    }
    return std::make_unique<HostOutputFile>(std::move(file));
}

}  // namespace win32
