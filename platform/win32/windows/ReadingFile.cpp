// OpenForReading on Windows hosts: CreateFileW sharing reads and writes, the handle given to the C runtime as a descriptor.
#include "win32/common/HostFiles.h"

#include "win32/windows/WinEntry.h"
#include "win32/windows/WinErrors.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdint>
#include <utility>

namespace win32::host {

ReadingFile::ReadingFile(ReadingFile&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}

ReadingFile& ReadingFile::operator=(ReadingFile&& other) noexcept
{
    if (this != &other) {
        if (descriptor_ >= 0) ::_close(descriptor_);
        descriptor_ = std::exchange(other.descriptor_, -1);
    }
    return *this;
}

// The descriptor owns the handle: closing it closes both.
ReadingFile::~ReadingFile()
{
    if (descriptor_ >= 0) ::_close(descriptor_);
}

std::optional<ReadingFile> OpenForReading(const Path& path)
{
    // The sharing of the C runtime's own open, which libarchive used before it was handed a descriptor.
    const HANDLE file = ::CreateFileW(windows::ApiPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    const int descriptor = ::_open_osfhandle(reinterpret_cast<std::intptr_t>(file), _O_RDONLY | _O_BINARY);
    if (descriptor < 0) {
        ::CloseHandle(file);
        windows::FailWith(ERROR_TOO_MANY_OPEN_FILES);
        return std::nullopt;
    }
    return ReadingFile(descriptor);
}

}  // namespace win32::host
