// TarHeaders: a tar stream read block by block as GNU tar reads it, each member handed on, every construct on which tar programs differ refused.
#pragma once

#include "archive/Member.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace archives {

// Fed an archive's bytes in order, reads its 512-byte blocks itself: ustar and GNU headers, pax
// extended headers ('x'), GNU long names ('L', 'K'), each member's data passed over by its length,
// the end-of-archive block and what follows it. Each member it reads waits in a queue until it is
// taken, so that another reading of the same archive (libarchive's, in ReadArchive) can be held
// against it member by member; a member leaves no trace once taken.
//
// The stream is refused at the first construct on which GNU tar (which unpacks on Linux) and
// bsdtar (on Windows, and libarchive) are known to read differently:
// - pax records: a length with blanks, tabs or leading zeros around it, or that is not its
//   record's length; a record without "=" or without its final newline; records that do not fill
//   the header; a key outside a short list (path, linkpath, size, the times, the owner and the
//   identity and extended-attribute keys of bsdtar and star); a value that is not UTF-8 or,
//   where a number or a name is meant, not one;
// - a pax global header; two extensions of one kind for one member, or GNU's and pax's mixed;
//   an extension with no member after it; one larger than libarchive reads (1 MiB);
// - a header without the ustar ("ustar\0" "00") or the GNU ("ustar  \0") magic; a wrong
//   checksum (the unsigned sum, which both take); a number that is not plain octal (blanks,
//   digits, then NULs or blanks), base-256 ones among them; under the GNU magic, any byte in the
//   area where ustar keeps its prefix;
// - any type but a file ('0' or NUL), a hard link ('1'), a symbolic link ('2'), a folder ('5')
//   and the extensions above; a member that is no folder but whose name ends in "/"; a link or a
//   folder with data; a link target on a member that is no link, or a link without one; a GNU
//   long name with a NUL before its end, or an empty one;
// - a name or a link target that is not UTF-8, or a member without a name;
// - any byte but zero after the first end-of-archive block, or a stream that ends inside a header
//   or a member's data.
class TarHeaders {
public:
    // The next `size` bytes of the stream. Once a problem is found, the rest is not looked at.
    void Add(const std::uint8_t* bytes, std::size_t size);
    // The stream has no more bytes. Adding stops here.
    void Finish();

    // The next member read and not yet taken; none while no more were read, or once a problem
    // stopped the reading (the members before it come first).
    std::optional<Member> Next();
    // Why the stream is refused, in words for the archive's maker ("its member ... "); empty while
    // nothing is wrong.
    const std::string& Problem() const { return problem_; }

private:
    static constexpr std::size_t Block = 512;

    enum class Expecting { Header, Extension, Skipping, Zeros };

    // What the extension headers read so far say of the member that follows them.
    struct Extensions {
        bool pax = false;
        bool longName = false;
        bool longLink = false;
        std::optional<std::string> path;
        std::optional<std::string> linkPath;
        std::optional<std::uint64_t> size;
    };

    void ReadHeader(const std::uint8_t* header);
    void ReadMember(const std::uint8_t* header, char type, std::uint64_t size, bool ustar);
    void BeginExtension(char type, std::uint64_t size);
    void ReadExtension();
    void ReadLongName();
    void ReadPaxRecords();
    // Why the pax record `key`=`value` cannot stand; empty when it can, and then it is taken in.
    std::string PaxRecordProblem(std::string_view key, std::string_view value);
    // Passes over the next `bytes` bytes: data, padding.
    void Skip(std::uint64_t bytes);
    void Refuse(std::string problem);

    // The header at `at` in words, "its first header" or "its header at byte N (after its member ...)".
    std::string HeaderAt(std::uint64_t at, const char* what = "header") const;

    Expecting expecting_ = Expecting::Header;
    std::uint64_t offset_ = 0;                   // the bytes of the stream added so far
    std::uint64_t headerAt_ = 0;                 // where the header being read, or whose data is, begins
    std::array<std::uint8_t, Block> partial_{};  // a header that two additions split
    std::size_t partialSize_ = 0;
    std::uint64_t skipping_ = 0;  // bytes of data and padding still to pass over
    char extensionType_ = 0;
    std::uint64_t extensionSize_ = 0;
    std::string extension_;  // the extension's data read so far
    Extensions extensions_;
    std::string lastPath_;  // the path of the last member read, as the archive spells it
    std::deque<Member> members_;
    std::string problem_;
    bool finished_ = false;
};

}  // namespace archives
