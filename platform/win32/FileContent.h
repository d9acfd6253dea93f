// A file's content read from its start by a reader that leaves no trace: the file and its times stay as they were.
#pragma once

#include "base/WideString.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace win32 {

class FileContent {
public:
    class Source;
    FileContent(std::unique_ptr<Source> source, std::uint64_t size);
    FileContent(FileContent&&) noexcept;
    FileContent& operator=(FileContent&&) noexcept;
    ~FileContent();

    // The file's size when it was opened.
    std::uint64_t Size() const { return size_; }

    // Reads up to `size` bytes where the last read ended: how many, 0 at the file's end, -1 with
    // the last error set when it cannot.
    std::ptrdiff_t Read(std::uint8_t* buffer, std::size_t size);

private:
    std::unique_ptr<Source> source_;
    std::uint64_t size_ = 0;
};

// Opens the file `path` (a link followed) for reading while others may read and write it, its
// last-access time kept where the host lets a reader keep it: on Windows by the handle's own
// request, where this user may write the file's attributes; on Linux by O_NOATIME, which only
// the file's owner may ask for (elsewhere the mount's rule, mostly relatime, decides). None, with
// the last error set, when it is no file or cannot be opened; a holder is waited out while a
// waiter is set, and the seam's failures of FileService::Read come first.
std::unique_ptr<FileContent> OpenFileContent(const WideString& path);

}  // namespace win32
