// OpenForReading on Linux hosts: open(2) for reading, the descriptor closed with its ReadingFile.
#include "win32/common/HostFiles.h"

#include "win32/posix/HostErrors.h"

#include <fcntl.h>
#include <unistd.h>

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

std::optional<ReadingFile> OpenForReading(const Path& path)
{
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        posix::FailWithErrno(path);
        return std::nullopt;
    }
    return ReadingFile(descriptor);
}

}  // namespace win32::host
