// An uncompressed tar archive read to its end through libarchive, headers and data, its members handed on one at a time.
#pragma once

#include "archive/Member.h"
#include "win32/Process.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace archives {

// What reading an archive hands on, in the order the archive holds it. Each default ignores it.
class MemberReader {
public:
    virtual ~MemberReader() = default;
    // A member's header, before its data; false stops the read there.
    virtual bool Header(const Member& member) = 0;
    // The next bytes of that member's data, in order.
    virtual void Data(const std::uint8_t* bytes, std::size_t size);
    // That member's data was read to its end.
    virtual void DataEnd();
    // The next bytes of the archive file as they lie on the disk, in order, to the file's end (what
    // follows the archive's end included).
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
    // reader stopped it; otherwise why not, as a clause for the install log: "it cannot be read
    // whole: " and libarchive's words (a cut-off or damaged archive, a file it cannot read), what
    // the file is when it is no uncompressed tar archive, or the construct on which tar programs
    // read it differently (TarHeaders).
    std::string problem;
};

// Reads the archive `path` (a Windows path) to its end: each member's header, then its data, so
// that an archive cut off or damaged anywhere is known before anything of it is unpacked; `reader`
// is handed each member and every byte of the file. The archive is opened as the file services
// open (win32/HeldFiles.h): a program that holds it a moment is waited out while a waiter is set,
// and the seam's failures of FileService::Read come first.
// Only an uncompressed tar stream (ustar, pax, GNU) is read, on every host: GNU tar, which unpacks
// on Linux, reads gzip where the Windows build's bsdtar reads none, and bsdtar reads zip where GNU
// tar does not. A compressed file or another format is refused with what it is. The bytes also go
// through TarHeaders as they are read, and each member libarchive reads is held against the
// member TarHeaders read there: a construct that tar programs read differently, and any
// difference between the two readings (path, kind, size, hard link's target, count), is refused,
// so that the pack means the same to these checks, to GNU tar and to bsdtar.
// Where the archive does not say which characters its names hold (the usual ustar and GNU
// headers), they are read as UTF-8, as packs made on Linux and macOS spell them; on Linux, where
// names are bytes, the bytes stand as they are.
ArchiveRead ReadArchive(const WideString& path, MemberReader& reader);

// The variables that make a tar started with them read the names as ReadArchive does. Left to
// itself, bsdtar on Windows reads them in the OEM code page of the C runtime's locale, whatever the
// program's manifest says; it is told otherwise through its environment. None on Linux.
std::vector<win32::EnvironmentVariable> TarEnvironment();

}  // namespace archives
