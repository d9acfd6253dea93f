// OpenFileContent: the host's reading file opened as every file service opens, its access time kept.
#include "win32/FileContent.h"

#include "win32/LastError.h"
#include "win32/common/HostFiles.h"
#include "win32/common/ReportedSize.h"
#include "win32/common/WhileHeld.h"

#include <optional>
#include <utility>

namespace win32 {

class FileContent::Source {
public:
    explicit Source(host::ReadingFile file) : file_(std::move(file)) {}
    host::ReadingFile& File() { return file_; }

private:
    host::ReadingFile file_;
};

FileContent::FileContent(std::unique_ptr<Source> source, std::uint64_t size) : source_(std::move(source)), size_(size) {}
FileContent::FileContent(FileContent&&) noexcept = default;
FileContent& FileContent::operator=(FileContent&&) noexcept = default;
FileContent::~FileContent() = default;

std::ptrdiff_t FileContent::Read(std::uint8_t* buffer, std::size_t size) { return source_->File().Read(buffer, size); }

std::unique_ptr<FileContent> OpenFileContent(const WideString& path)
{
    const auto host = host::HostPathOf(path);
    if (!host) return nullptr;
    const auto status = host::StatusOf(*host, host::Links::Followed);
    if (!status) return nullptr;
    if (status->kind != host::Kind::File) {
        SetLastError(status->kind == host::Kind::Folder ? ErrorAccessDenied : ErrorFileNotFound);
        return nullptr;
    }
    std::optional<host::ReadingFile> file;
    const bool opened = common::WhileHeld(FileService::Read, *host, {}, [&] {
        file = host::OpenForReading(*host, host::AccessTime::Kept);
        return file.has_value();
    });
    if (!opened) return nullptr;
    const std::uint64_t size = common::TakeReportedSize(path).value_or(status->size);
    return std::make_unique<FileContent>(std::make_unique<FileContent::Source>(std::move(*file)), size);
}

}  // namespace win32
