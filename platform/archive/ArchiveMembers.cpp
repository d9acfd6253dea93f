// ReadArchive: libarchive reads each header, then the member's data to its end.
#include "archive/ArchiveMembers.h"

#include "win32/CodePage.h"
#include "win32/ErrorText.h"
#include "win32/LastError.h"
#include "win32/common/HostFiles.h"
#include "win32/common/WhileHeld.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cerrno>
#include <cwchar>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

namespace archives {

namespace {

using Reader = std::unique_ptr<struct archive, int (*)(struct archive*)>;

// Whether the host names files in characters (UTF-16 on Windows), which libarchive must make of
// each name's bytes, or in bytes (Linux), which stand as they are.
constexpr bool NamesAreCharacters = std::is_same_v<win32::host::Path, std::wstring>;

// libarchive's reader options for names in UTF-8 where the archive does not say; bsdtar takes
// the same words from its environment variable TAR_READER_OPTIONS.
constexpr char TarReaderOptions[] = "tar:hdrcharset=UTF-8";

// Every byte of the archive is read: blocks larger than libarchive's default of 10 KiB spare calls.
constexpr std::size_t BlockSize = 128 * 1024;

// The formats of the tar that unpacks the archives, so that an archive it could not unpack is
// known before anything is touched. The Windows setup's bin\tar.exe is bsdtar, built with this
// same libarchive, and reads every format it reads; the tar of a Linux host is GNU tar, which reads
// tar formats alone (ustar, pax, GNU, v7), in whichever compression.
void SupportTheFormatsOfTar(struct archive* reader)
{
#if defined(_WIN32)
    archive_read_support_format_all(reader);
#else
    archive_read_support_format_tar(reader);
#endif
}

std::string ProblemOf(struct archive* reader, const char* otherwise)
{
    const char* words = archive_error_string(reader);
    return words != nullptr ? words : otherwise;
}

// A name of an entry (its path, or the path a hard link names) through libarchive's three
// spellings of it. Where names are characters, libarchive's own (read as TarReaderOptions say);
// where they are bytes, UTF-8 where the archive says which characters it holds, else its bytes as
// they stand, as a tar of this host would spell them.
template <const wchar_t* (*Characters)(struct archive_entry*), const char* (*Utf8)(struct archive_entry*),
          const char* (*Bytes)(struct archive_entry*)>
WideString NameOf(struct archive_entry* entry)
{
    if constexpr (NamesAreCharacters) {
        const wchar_t* characters = Characters(entry);
        return characters != nullptr ? WideString(characters, characters + std::wcslen(characters)) : WideString();
    } else {
        const char* utf8 = Utf8(entry);
        const char* bytes = utf8 != nullptr ? utf8 : Bytes(entry);
        return bytes != nullptr ? win32::AnsiToWide(bytes) : WideString();
    }
}

// A hard link's header carries the type of the file it names, or none: its link name tells it.
MemberKind KindOf(struct archive_entry* entry)
{
    if (archive_entry_hardlink(entry) != nullptr) return MemberKind::HardLink;
    switch (archive_entry_filetype(entry)) {
    case AE_IFDIR: return MemberKind::Folder;
    case AE_IFREG: return MemberKind::File;
    case AE_IFLNK: return MemberKind::SymbolicLink;
    default: return MemberKind::Other;
    }
}

Member MemberOf(struct archive_entry* entry)
{
    const MemberKind kind = KindOf(entry);
    const auto size = kind == MemberKind::File ? static_cast<std::uint64_t>(archive_entry_size(entry)) : 0;
    const auto path = NameOf<archive_entry_pathname_w, archive_entry_pathname_utf8, archive_entry_pathname>;
    const auto linkTarget = NameOf<archive_entry_hardlink_w, archive_entry_hardlink_utf8, archive_entry_hardlink>;
    return Member{path(entry), kind, size, kind == MemberKind::HardLink ? linkTarget(entry) : WideString()};
}

// Hands `reader` the zeros of a hole in a sparse member's data, from `from` up to `to`.
void HandZeros(MemberReader& reader, std::uint64_t from, std::uint64_t to)
{
    static constexpr std::uint8_t Zeros[4096] = {};
    while (from < to) {
        const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof Zeros, to - from));
        reader.Data(Zeros, size);
        from += size;
    }
}

// Reads the data of the member whose header was read last, `memberSize` bytes, block by block, to its
// end: libarchive checks what the format lets it check (a cut-off stream, a damaged compressed
// block). False, with the reader's error, when the data cannot be read whole.
bool ReadData(struct archive* archive, MemberReader& reader, std::uint64_t memberSize)
{
    std::uint64_t handed = 0;
    for (;;) {
        const void* block = nullptr;
        std::size_t size = 0;
        la_int64_t offset = 0;
        const int status = archive_read_data_block(archive, &block, &size, &offset);
        if (status == ARCHIVE_EOF) {
            HandZeros(reader, handed, memberSize);
            return true;
        }
        if (status != ARCHIVE_OK && status != ARCHIVE_WARN) return false;
        HandZeros(reader, handed, static_cast<std::uint64_t>(offset));
        reader.Data(static_cast<const std::uint8_t*>(block), size);
        handed = static_cast<std::uint64_t>(offset) + size;
        reader.Progress();
    }
}

// The archive file as libarchive asks for it, block by block, each block shown to the reader.
struct FileSource {
    win32::host::ReadingFile& file;
    MemberReader& reader;
    std::vector<std::uint8_t> block = std::vector<std::uint8_t>(BlockSize);
};

la_ssize_t ReadBlock(struct archive* archive, void* source, const void** buffer)
{
    auto& from = *static_cast<FileSource*>(source);
    const std::ptrdiff_t read = from.file.Read(from.block.data(), from.block.size());
    if (read < 0) {
        archive_set_error(archive, EIO, "%s", win32::SystemErrorText(win32::GetLastError()).c_str());
        return -1;
    }
    from.reader.FileBytes(from.block.data(), static_cast<std::size_t>(read));
    *buffer = from.block.data();
    return read;
}

}  // namespace

void MemberReader::Data(const std::uint8_t*, std::size_t) {}
void MemberReader::DataEnd() {}
void MemberReader::FileBytes(const std::uint8_t*, std::size_t) {}
void MemberReader::Progress() {}

ArchiveRead ReadArchive(const WideString& path, MemberReader& reader)
{
    ArchiveRead read;
    const auto host = win32::host::HostPathOf(path);
    const auto status = host ? win32::host::StatusOf(*host, win32::host::Links::Followed) : std::nullopt;
    if (!status) {
        read.problem = win32::SystemErrorText(win32::GetLastError());
        return read;
    }
    read.bytes = status->size;
    // Opened as every file service opens: a scanner or an indexer that holds it a moment is waited out.
    std::optional<win32::host::ReadingFile> file;
    const bool opened = win32::common::WhileHeld(win32::FileService::Read, *host, {}, [&] {
        file = win32::host::OpenForReading(*host);
        return file.has_value();
    });
    if (!opened) {
        read.problem = win32::SystemErrorText(win32::GetLastError());
        return read;
    }
    FileSource source{*file, reader};
    // Declared after the source, so that it goes first: libarchive leaves the file to its owner.
    const Reader archive(archive_read_new(), &archive_read_free);
    if (!archive) {
        read.problem = "no memory to read it";
        return read;
    }
    archive_read_support_filter_all(archive.get());
    SupportTheFormatsOfTar(archive.get());
    if (NamesAreCharacters && archive_read_set_options(archive.get(), TarReaderOptions) != ARCHIVE_OK) {
        read.problem = ProblemOf(archive.get(), "its names cannot be read as UTF-8");
        return read;
    }
    if (archive_read_open(archive.get(), &source, nullptr, &ReadBlock, nullptr) != ARCHIVE_OK) {
        read.problem = ProblemOf(archive.get(), "it cannot be opened");
        return read;
    }
    archive_entry* entry = nullptr;
    int next = ARCHIVE_OK;
    while ((next = archive_read_next_header(archive.get(), &entry)) == ARCHIVE_OK || next == ARCHIVE_WARN) {
        reader.Progress();
        const Member member = MemberOf(entry);
        if (!reader.Header(member)) return read;
        if (!ReadData(archive.get(), reader, member.size)) {
            read.problem = ProblemOf(archive.get(), "its data cannot be read");
            return read;
        }
        reader.DataEnd();
    }
    if (next != ARCHIVE_EOF) read.problem = ProblemOf(archive.get(), "it ends before its last member");
    return read;
}

std::vector<win32::EnvironmentVariable> TarEnvironment()
{
    if (!NamesAreCharacters) return {};
    return {{"TAR_READER_OPTIONS", TarReaderOptions}};
}

}  // namespace archives
