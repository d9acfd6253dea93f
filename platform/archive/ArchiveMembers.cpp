// ReadArchive: libarchive reads each header, then the member's data to its end, TarHeaders the same bytes beside it.
#include "archive/ArchiveMembers.h"

#include "archive/MemberText.h"
#include "archive/NotPlainTar.h"
#include "archive/TarHeaders.h"

#include "win32/CodePage.h"
#include "win32/ErrorText.h"
#include "win32/LastError.h"
#include "win32/common/HostFiles.h"
#include "win32/common/WhileHeld.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <array>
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

constexpr char NotWhole[] = "it cannot be read whole: ";

// Why libarchive could not read on, as the install log says it.
std::string ProblemOf(struct archive* reader, const char* otherwise)
{
    const char* words = archive_error_string(reader);
    return NotWhole + std::string(words != nullptr ? words : otherwise);
}

// Why the file could not be read, by the last error.
std::string ReadFailure() { return NotWhole + win32::SystemErrorText(win32::GetLastError()); }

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

// Reads the data of the member whose header was read last, block by block, to its end: libarchive
// checks what the format lets it check (a cut-off stream). False, with the reader's error, when the
// data cannot be read whole; TarHeaders lets no sparse member through, so the data comes in one run.
bool ReadData(struct archive* archive, MemberReader& reader)
{
    std::uint64_t handed = 0;
    for (;;) {
        const void* block = nullptr;
        std::size_t size = 0;
        la_int64_t offset = 0;
        const int status = archive_read_data_block(archive, &block, &size, &offset);
        if (status == ARCHIVE_EOF) return true;
        if (status != ARCHIVE_OK && status != ARCHIVE_WARN) return false;
        if (static_cast<std::uint64_t>(offset) != handed) {
            archive_set_error(archive, EINVAL, "a member's data has a hole");
            return false;
        }
        reader.Data(static_cast<const std::uint8_t*>(block), size);
        handed += size;
        reader.Progress();
    }
}

// The archive file as libarchive asks for it, block by block, each block shown to the reader and to
// the headers' own reading, which so runs ahead of libarchive's by a block at most.
struct FileSource {
    win32::host::ReadingFile& file;
    MemberReader& reader;
    TarHeaders headers;
    std::vector<std::uint8_t> block = std::vector<std::uint8_t>(BlockSize);
    // The file's first bytes, which tell a compression.
    std::array<std::uint8_t, 16> start{};
    std::size_t startSize = 0;

    // The next block of the file, handed on; its size, or -1 with the last error set.
    std::ptrdiff_t Read()
    {
        const std::ptrdiff_t read = file.Read(block.data(), block.size());
        if (read < 0) return read;
        const auto size = static_cast<std::size_t>(read);
        const std::size_t kept = std::min(start.size() - startSize, size);
        std::copy_n(block.data(), kept, start.data() + startSize);
        startSize += kept;
        reader.FileBytes(block.data(), size);
        headers.Add(block.data(), size);
        if (size == 0) headers.Finish();
        return read;
    }

    // Reads what libarchive left after the archive's end: the headers' reading refuses anything
    // but zeros there, and the reader sees every byte of the file. False, with the last error set,
    // when the file cannot be read.
    bool ReadToTheEnd()
    {
        std::ptrdiff_t read = 0;
        while (headers.Problem().empty() && (read = Read()) > 0) reader.Progress();
        headers.Finish();
        return read >= 0;
    }
};

la_ssize_t ReadBlock(struct archive* archive, void* source, const void** buffer)
{
    auto& from = *static_cast<FileSource*>(source);
    const std::ptrdiff_t read = from.Read();
    if (read < 0) {
        archive_set_error(archive, EIO, "%s", win32::SystemErrorText(win32::GetLastError()).c_str());
        return -1;
    }
    *buffer = from.block.data();
    return read;
}

constexpr char ReadDifferently[] = "tar programs would read it differently: libarchive reads ";

// Why libarchive's reading of a member, `member`, is not that of the headers' own; empty when
// they agree.
std::string DifferenceFrom(TarHeaders& headers, const Member& member)
{
    const std::optional<Member> own = headers.Next();
    if (!own) {
        if (!headers.Problem().empty()) return headers.Problem();
        return ReadDifferently + MemberText(member) + ", which its headers do not hold";
    }
    if (*own == member) return {};
    return ReadDifferently + MemberText(member) + " where its headers hold " + MemberText(*own);
}

// Why libarchive stopped after it had read the first header, or none: the headers' own reason
// where their reading stopped at the same member, which names the construct; libarchive's
// otherwise. Where it recognised no format at all, the compression the file begins with.
std::string FailureOf(struct archive* archive, FileSource& source, bool anyHeader, const char* otherwise)
{
    if (!anyHeader) {
        std::string compressed = CompressionProblem(source.start.data(), source.startSize);
        return compressed.empty() ? ProblemOf(archive, otherwise) : compressed;
    }
    const std::optional<Member> waiting = source.headers.Next();
    if (!waiting && !source.headers.Problem().empty()) return source.headers.Problem();
    return ProblemOf(archive, otherwise);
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
        read.problem = ReadFailure();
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
        read.problem = ReadFailure();
        return read;
    }
    FileSource source{*file, reader, {}};
    // Declared after the source, so that it goes first: libarchive leaves the file to its owner.
    const Reader archive(archive_read_new(), &archive_read_free);
    if (!archive) {
        read.problem = NotWhole + std::string("no memory to read it");
        return read;
    }
    // No filter: a compressed file is named by its first bytes, and nothing is decompressed (or
    // handed to an outside program, as libarchive would without the library). Every format, so
    // that one that is no tar can be named.
    archive_read_support_format_all(archive.get());
    if (NamesAreCharacters && archive_read_set_options(archive.get(), TarReaderOptions) != ARCHIVE_OK) {
        read.problem = ProblemOf(archive.get(), "its names cannot be read as UTF-8");
        return read;
    }
    // The open reads the first block and picks the format.
    if (archive_read_open(archive.get(), &source, nullptr, &ReadBlock, nullptr) != ARCHIVE_OK) {
        read.problem = FailureOf(archive.get(), source, false, "it is no archive libarchive knows");
        return read;
    }
    archive_entry* entry = nullptr;
    int next = ARCHIVE_OK;
    bool anyHeader = false;
    while ((next = archive_read_next_header(archive.get(), &entry)) == ARCHIVE_OK || next == ARCHIVE_WARN) {
        if (!anyHeader) {
            anyHeader = true;
            read.problem = FormatProblem(archive_format(archive.get()), archive_format_name(archive.get()));
            if (!read.problem.empty()) return read;
        }
        reader.Progress();
        const Member member = MemberOf(entry);
        read.problem = DifferenceFrom(source.headers, member);
        if (!read.problem.empty()) return read;
        if (!reader.Header(member)) return read;
        if (!ReadData(archive.get(), reader)) {
            read.problem = FailureOf(archive.get(), source, true, "its data cannot be read");
            return read;
        }
        reader.DataEnd();
    }
    if (next != ARCHIVE_EOF) {
        read.problem = FailureOf(archive.get(), source, anyHeader, "it ends before its last member");
        return read;
    }
    if (!source.ReadToTheEnd()) {
        read.problem = ReadFailure();
    } else if (const std::optional<Member> more = source.headers.Next()) {
        read.problem = "tar programs would read it differently: libarchive ends before " + MemberText(*more) +
                       ", which its headers hold";
    } else {
        read.problem = source.headers.Problem();
    }
    return read;
}

std::vector<win32::EnvironmentVariable> TarEnvironment()
{
    if (!NamesAreCharacters) return {};
    return {{"TAR_READER_OPTIONS", TarReaderOptions}};
}

}  // namespace archives
