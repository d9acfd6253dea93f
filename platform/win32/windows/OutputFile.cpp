// CreateOutputFile on Windows hosts: CreateFileW sharing reads, written with WriteFile, flushed with FlushFileBuffers.
#include "win32/OutputFile.h"

#include "win32/FaultSeam.h"
#include "win32/LastError.h"
#include "win32/common/PlantedFailures.h"
#include "win32/windows/Handle.h"
#include "win32/windows/WinEntry.h"
#include "win32/windows/WinErrors.h"
#include "win32/windows/WinText.h"

#include <algorithm>

namespace win32 {

namespace windows {
namespace {

class HostOutputFile : public OutputFile {
public:
    explicit HostOutputFile(UniqueHandle file) : file_(std::move(file)) {}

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
            const auto chunk = static_cast<::DWORD>(std::min<std::size_t>(bytes.size(), 1U << 30));
            ::DWORD written = 0;
            if (!::WriteFile(file_.Get(), bytes.data(), chunk, &written, nullptr)) return false;
            if (written == 0) return FailWith(ERROR_DISK_FULL);
            bytes.remove_prefix(written);
        }
        return true;
    }

    bool Flush() override
    {
        // A named pipe's flush would wait until its reader has read everything, and a console has no
        // buffers: only a file on a disk has bytes to flush.
        if (const DWORD planted = common::PlantedFailure(FileService::Write); planted != ErrorSuccess) return FailWith(planted);
        if (::GetFileType(file_.Get()) != FILE_TYPE_DISK) return true;
        return ::FlushFileBuffers(file_.Get()) != FALSE;
    }

private:
    UniqueHandle file_;
};

}  // namespace
}  // namespace windows

using namespace windows;

std::unique_ptr<OutputFile> CreateOutputFile(const WideString& path, OutputCreation creation)
{
    if (path.empty()) {
        FailWith(ERROR_PATH_NOT_FOUND);
        return nullptr;
    }
    const std::wstring api = ApiPath(ApiText(path));
    // Windows refuses to empty a read-only file; Wine running as root would not. A new file
    // meets any existing name as one that exists, which CREATE_NEW says itself.
    if (creation == OutputCreation::Always) {
        const ::DWORD attributes = ::GetFileAttributesW(api.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
            FailWith(ERROR_ACCESS_DENIED);
            return nullptr;
        }
    }
    const ::DWORD disposition = creation == OutputCreation::New ? CREATE_NEW : CREATE_ALWAYS;
    // A link at a new file's name is an entry that exists, never a way to a file elsewhere.
    const ::DWORD flags = creation == OutputCreation::New ? FILE_FLAG_OPEN_REPARSE_POINT : 0;
    UniqueHandle file(::CreateFileW(api.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, disposition,
                                    FILE_ATTRIBUTE_NORMAL | flags, nullptr));
    if (!file.Valid()) return nullptr;
    return std::make_unique<HostOutputFile>(std::move(file));
}

}  // namespace win32
