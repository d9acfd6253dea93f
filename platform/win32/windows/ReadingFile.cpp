// OpenForReading on Windows hosts: CreateFileW sharing reads and writes, the access time kept on request, the handle
// given to the C runtime as a descriptor.
#include "win32/common/HostFiles.h"

#include "win32/windows/WinEntry.h"
#include "win32/windows/WinErrors.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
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

std::ptrdiff_t ReadingFile::Read(void* buffer, std::size_t size)
{
    // The C runtime reads at most INT_MAX bytes at a time; callers read in blocks far smaller.
    const int read = ::_read(descriptor_, buffer, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30)));
    if (read < 0) windows::FailWith(::GetLastError() != ERROR_SUCCESS ? ::GetLastError() : ERROR_READ_FAULT);
    return read;
}

namespace {

HANDLE OpenShared(const Path& path, DWORD access)
{
    // The sharing of the C runtime's own open, which libarchive used before it was handed a descriptor.
    return ::CreateFileW(windows::ApiPath(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
}

// Opened to keep its last-access time, a handle needs the right to write the file's attributes, and
// tells the system that its reads update no time. A file whose attributes this user may not write
// (a share, a folder that grants reading alone) is read as any reader reads it.
HANDLE OpenKeepingAccessTime(const Path& path)
{
    const HANDLE file = OpenShared(path, GENERIC_READ | FILE_WRITE_ATTRIBUTES);
    if (file == INVALID_HANDLE_VALUE) return OpenShared(path, GENERIC_READ);
    FILETIME untouched{0xFFFFFFFF, 0xFFFFFFFF};
    ::SetFileTime(file, nullptr, &untouched, nullptr);
    return file;
}

}  // namespace

std::optional<ReadingFile> OpenForReading(const Path& path, AccessTime accessTime)
{
    const HANDLE file = accessTime == AccessTime::Kept ? OpenKeepingAccessTime(path) : OpenShared(path, GENERIC_READ);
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
