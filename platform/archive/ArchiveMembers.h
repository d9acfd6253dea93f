// An archive read to its end through libarchive, headers and data, its members handed on one at a time.
#pragma once

#include "base/WideString.h"
#include "win32/Process.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace archives {

enum class MemberKind { Folder, File, SymbolicLink, HardLink, Other };

struct Member {
    // The path as the archive names it, "/"-separated. A byte that is no UTF-8 character comes
    // as its escaped form (see win32/CodePage.h).
    WideString path;
    MemberKind kind = MemberKind::Other;
    // The bytes of a file's content, as its header gives them; 0 for every other kind.
    std::uint64_t size = 0;
    // What a hard link names: the path of an earlier member, as `path` is spelt; empty for every other kind.
    WideString linkTarget;

    bool operator==(const Member&) const = default;
};

// What reading an archive hands on, in the order the archive holds it. Each default ignores it.
class MemberReader {
public:
    virtual ~MemberReader() = default;
    // A member's header, before its data; false stops the read there.
    virtual bool Header(const Member& member) = 0;
    // The next bytes of that member's data, in order; the holes of a sparse member come as zeros.
    virtual void Data(const std::uint8_t* bytes, std::size_t size);
    // That member's data was read to its end.
    virtual void DataEnd();
    // The next bytes of the archive file as they lie on the disk, compressed or not, in order.
    virtual void FileBytes(const std::uint8_t* bytes, std::size_t size);
    // Called after each header and each block of data, so that a caller can keep its windows
    // served through a long read.
    virtual void Progress();
};

// What reading an archive found.
struct ArchiveRead {
    // The archive file's own size in bytes.
    std::uint64_t bytes = 0;
    // Empty when every header and every member's data were read to the archive's end, or the
    // reader stopped it; otherwise why not, in libarchive's words (a cut-off or damaged archive).
    std::string problem;
};

// Reads the archive `path` (a Windows path), in any format and filter libarchive knows, to its
// end: each member's header, then its data, so that an archive cut off or damaged anywhere is
// known before anything of it is unpacked; `reader` is handed each member and the bytes read. The
// archive is opened as the file services open (win32/HeldFiles.h): a program that holds it a
// moment is waited out while a waiter is set, and the seam's failures of FileService::Read come
// first.
// Where the archive does not say which characters its names hold (the usual ustar and GNU
// headers), they are read as UTF-8, as packs made on Linux and macOS spell them; on Linux, where
// names are bytes, the bytes stand as they are.
ArchiveRead ReadArchive(const WideString& path, MemberReader& reader);

// The variables that make a tar started with them read the names as ReadArchive does. Left to
// itself, bsdtar on Windows reads them in the OEM code page of the C runtime's locale, whatever the
// program's manifest says; it is told otherwise through its environment. None on Linux.
std::vector<win32::EnvironmentVariable> TarEnvironment();

}  // namespace archives
