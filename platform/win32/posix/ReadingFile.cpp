// OpenForReading on Linux hosts: open(2) for reading, without touching the access time where the owner asks, read(2)
// through a signal, the descriptor closed with its ReadingFile.
#include "win32/common/HostFiles.h"

#include "win32/posix/HostErrors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace win32::host {

ReadingFile::ReadingFile(ReadingFile&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}

ReadingFile& ReadingFile::operator=(ReadingFile&& other) noexcept
{
    if (this != &other) {
        if (descriptor_ >= 0) ::close(descriptor_);
        descriptor_ = std::exchange(other.descriptor_, -1);
    }
    return *this;
}

ReadingFile::~ReadingFile()
{
    if (descriptor_ >= 0) ::close(descriptor_);
}

std::ptrdiff_t ReadingFile::Read(void* buffer, std::size_t size)
{
    for (;;) {
        const ssize_t read = ::read(descriptor_, buffer, size);
        if (read >= 0) return read;
        if (errno != EINTR) {
            posix::FailWithErrno();
            return -1;
        }
    }
}

std::optional<ReadingFile> OpenForReading(const Path& path, AccessTime accessTime)
{
    constexpr int Flags = O_RDONLY | O_NOCTTY | O_CLOEXEC;
    int descriptor = accessTime == AccessTime::Kept ? ::open(path.c_str(), Flags | O_NOATIME) : -1;
    // O_NOATIME is the owner's to ask for (or a process's with CAP_FOWNER): anyone else reads as
    // every reader does, and the mount's own rule (relatime, noatime) decides.
    if (descriptor < 0) descriptor = ::open(path.c_str(), Flags);
    if (descriptor < 0) {
        posix::FailWithErrno(path);
        return std::nullopt;
    }
    return ReadingFile(descriptor);
}

}  // namespace win32::host
