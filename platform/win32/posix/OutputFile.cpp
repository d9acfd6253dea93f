// CreateOutputFile on Linux hosts: a descriptor written with write(2), the read-only rule checked first.
#include "win32/OutputFile.h"

#include "win32/DriveMapping.h"
#include "win32/LastError.h"
#include "win32/posix/HostEntry.h"
#include "win32/posix/HostErrors.h"
#include "win32/posix/UniqueFd.h"

#include <fcntl.h>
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

}  // namespace
}  // namespace posix

using namespace posix;

std::unique_ptr<OutputFile> CreateOutputFile(const WideString& path)
{
    const auto host = WindowsPathToHost(path);
    if (!host) {
        FailForPath(path);
        return nullptr;
    }
    // Windows refuses to empty a read-only file; as root the open itself would not.
    if (const auto status = LinkStatus(*host); status && S_ISREG(status->st_mode) && IsReadOnly(*status)) {
        FailWith(ErrorAccessDenied);
        return nullptr;
    }
    UniqueFd file(::open(host->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0644));
    if (!file.Valid()) {
        FailWithErrno(*host);
        return nullptr;
    }
    return std::make_unique<HostOutputFile>(std::move(file));
}

}  // namespace win32
