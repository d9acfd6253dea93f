// ReadArchiveMembers: libarchive reads the headers one by one and skips each member's data.
#include "archive/ArchiveMembers.h"

#include "win32/CodePage.h"
#include "win32/Environment.h"
#include "win32/ErrorText.h"
#include "win32/LastError.h"
#include "win32/common/HostFiles.h"

#include <archive.h>
#include <archive_entry.h>

#include <cwchar>
#include <memory>
#include <type_traits>

namespace archives {

namespace {

using Reader = std::unique_ptr<struct archive, int (*)(struct archive*)>;

// Whether the host names files in characters (UTF-16 on Windows), which libarchive must make of
// each name's bytes, or in bytes (Linux), which stand as they are.
constexpr bool NamesAreCharacters = std::is_same_v<win32::host::Path, std::wstring>;

// libarchive's reader options for names in UTF-8 where the archive does not say; bsdtar takes
// the same words from its environment variable TAR_READER_OPTIONS.
constexpr char TarReaderOptions[] = "tar:hdrcharset=UTF-8";

// libarchive reads 10 KiB blocks by default; tar's own record size serves as well.
constexpr std::size_t BlockSize = 10240;

// The host spells a path in bytes or in UTF-16, and libarchive opens either.
template <typename HostPath>
int Open(struct archive* reader, const HostPath& path)
{
    if constexpr (std::is_same_v<HostPath, std::wstring>) {
        return archive_read_open_filename_w(reader, path.c_str(), BlockSize);
    } else {
        return archive_read_open_filename(reader, path.c_str(), BlockSize);
    }
}

std::string ProblemOf(struct archive* reader, const char* otherwise)
{
    const char* words = archive_error_string(reader);
    return words != nullptr ? words : otherwise;
}

// A member's path. Where names are characters, libarchive's own (read as TarReaderOptions say);
// where they are bytes, UTF-8 where the archive says which characters it holds, else its bytes as
// they stand, as a tar of this host would spell them.
WideString PathOf(struct archive_entry* entry)
{
    if constexpr (NamesAreCharacters) {
        const wchar_t* characters = archive_entry_pathname_w(entry);
        return characters != nullptr ? WideString(characters, characters + std::wcslen(characters)) : WideString();
    } else {
        const char* utf8 = archive_entry_pathname_utf8(entry);
        const char* bytes = utf8 != nullptr ? utf8 : archive_entry_pathname(entry);
        return bytes != nullptr ? win32::AnsiToWide(bytes) : WideString();
    }
}

}  // namespace

ArchiveMembers ReadArchiveMembers(const WideString& path)
{
    ArchiveMembers members;
    const auto host = win32::host::HostPathOf(path);
    if (!host) {
        members.problem = win32::SystemErrorText(win32::GetLastError());
        return members;
    }
    const Reader reader(archive_read_new(), &archive_read_free);
    if (!reader) {
        members.problem = "no memory to read it";
        return members;
    }
    archive_read_support_filter_all(reader.get());
    archive_read_support_format_all(reader.get());
    if (NamesAreCharacters && archive_read_set_options(reader.get(), TarReaderOptions) != ARCHIVE_OK) {
        members.problem = ProblemOf(reader.get(), "its names cannot be read as UTF-8");
        return members;
    }
    if (Open(reader.get(), *host) != ARCHIVE_OK) {
        members.problem = ProblemOf(reader.get(), "it cannot be opened");
        return members;
    }
    archive_entry* entry = nullptr;
    int status = ARCHIVE_OK;
    while ((status = archive_read_next_header(reader.get(), &entry)) == ARCHIVE_OK || status == ARCHIVE_WARN) {
        members.paths.push_back(PathOf(entry));
        if (archive_read_data_skip(reader.get()) != ARCHIVE_OK) {
            status = ARCHIVE_FATAL;
            break;
        }
    }
    if (status != ARCHIVE_EOF) members.problem = ProblemOf(reader.get(), "it ends before its last member");
    return members;
}

void ReadNamesInTarAsHere()
{
    if (NamesAreCharacters) win32::SetEnvironmentVariableW(u"TAR_READER_OPTIONS", win32::AnsiToWide(TarReaderOptions));
}

}  // namespace archives
