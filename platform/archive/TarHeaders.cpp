// TarHeaders: headers, pax records and GNU long names parsed from the raw blocks, each member's data passed over by its length.
#include "archive/TarHeaders.h"

#include "archive/MemberText.h"

#include "win32/CodePage.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace archives {

namespace {

// libarchive reads no extension larger than this ("Special header too large"); GNU tar reads them.
constexpr std::uint64_t LargestExtension = 1024 * 1024;

// Where a header keeps a field, and its width.
struct Field {
    std::size_t at;
    std::size_t width;
    const char* name;
};

constexpr Field NameField{0, 100, "name"};
constexpr Field NumericFields[] = {
    {100, 8, "mode"}, {108, 8, "uid"}, {116, 8, "gid"}, {124, 12, "size"}, {136, 12, "mtime"}};
constexpr Field SizeField = NumericFields[3];
constexpr Field ChecksumField{148, 8, "checksum"};
constexpr std::size_t TypeAt = 156;
constexpr Field LinkField{157, 100, "link name"};
constexpr Field MagicField{257, 8, "magic"};
// Neither tar reads the device numbers of the types that pass, and GNU tar leaves them empty.
constexpr Field DeviceFields[] = {{329, 8, "devmajor"}, {337, 8, "devminor"}};
constexpr Field PrefixField{345, 155, "prefix"};

// "ustar", NUL and the version "00"; GNU's old "ustar  " and NUL.
constexpr std::string_view UstarMagic{"ustar\0\x30\x30", 8};
constexpr std::string_view GnuMagic{"ustar  \0", 8};

std::string_view BytesOf(const std::uint8_t* header, Field field)
{
    return {reinterpret_cast<const char*>(header) + field.at, field.width};
}

// A text field, up to its first NUL.
std::string_view TextOf(const std::uint8_t* header, Field field)
{
    const std::string_view bytes = BytesOf(header, field);
    return bytes.substr(0, std::min(bytes.find('\0'), bytes.size()));
}

// A number as GNU tar and libarchive read it alike: blanks, octal digits, then NULs or blanks to the
// field's end. None for anything else (base-256 numbers, signs, tabs, a number that fills its
// field); none without digits unless `mayBeEmpty`.
std::optional<std::uint64_t> PlainOctal(std::string_view field, bool mayBeEmpty)
{
    std::size_t i = 0;
    while (i < field.size() && field[i] == ' ') ++i;
    const std::size_t first = i;
    std::uint64_t value = 0;
    for (; i < field.size() && field[i] >= '0' && field[i] <= '7'; ++i) value = value * 8 + (field[i] - '0');
    if (i == field.size() || field.find_first_not_of(std::string_view(" \0", 2), i) != std::string_view::npos) {
        return std::nullopt;
    }
    if (i == first && !mayBeEmpty) return std::nullopt;
    return value;
}

bool IsZeros(const std::uint8_t* bytes, std::size_t size)
{
    return std::all_of(bytes, bytes + size, [](std::uint8_t byte) { return byte == 0; });
}

// Whether `bytes` are UTF-8: no overlong form, no encoded surrogate, nothing past U+10FFFF.
bool IsUtf8(std::string_view bytes)
{
    for (std::size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        const std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                                   : lead >= 0xE0 && lead <= 0xEF ? 3
                                   : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                                  : 0;
        if (length == 0 || bytes.size() - i < length) return false;
        char32_t code = lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        if ((length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
            (length == 4 && (code < 0x10000 || code > 0x10FFFF))) {
            return false;
        }
        i += length;
    }
    return true;
}

// A name as the messages show it, whatever bytes it holds.
std::string Shown(std::string_view name) { return PathText(win32::AnsiToWide(name)); }

// Whether `value` is a plain decimal number: digits alone, no sign, no leading zero.
bool IsDecimal(std::string_view value)
{
    if (value.empty() || value.size() > 19 || (value[0] == '0' && value.size() > 1)) return false;
    return value.find_first_not_of("0123456789") == std::string_view::npos;
}

// Whether `value` is a time as pax writes it: a decimal number of seconds, perhaps negative, perhaps
// with a fraction.
bool IsTime(std::string_view value)
{
    if (!value.empty() && value[0] == '-') value.remove_prefix(1);
    const std::size_t point = value.find('.');
    if (point == std::string_view::npos) return IsDecimal(value);
    const std::string_view fraction = value.substr(point + 1);
    return IsDecimal(value.substr(0, point)) && !fraction.empty() &&
           fraction.find_first_not_of("0123456789") == std::string_view::npos;
}

// What a pax key means to the check of its value.
enum class PaxKey { Path, LinkPath, Size, Number, Time, Name, Attribute, Refused };

PaxKey PaxKeyOf(std::string_view key)
{
    struct Known {
        std::string_view key;
        PaxKey meaning;
    };
    static constexpr Known Keys[] = {
        {"path", PaxKey::Path},         {"linkpath", PaxKey::LinkPath},   {"size", PaxKey::Size},
        {"uid", PaxKey::Number},        {"gid", PaxKey::Number},          {"SCHILY.dev", PaxKey::Number},
        {"SCHILY.ino", PaxKey::Number}, {"SCHILY.nlink", PaxKey::Number}, {"mtime", PaxKey::Time},
        {"atime", PaxKey::Time},        {"ctime", PaxKey::Time},          {"LIBARCHIVE.creationtime", PaxKey::Time},
        {"uname", PaxKey::Name},        {"gname", PaxKey::Name},
    };
    for (const Known& known : Keys) {
        if (key == known.key) return known.meaning;
    }
    for (const std::string_view prefix : {std::string_view("SCHILY.xattr."), std::string_view("LIBARCHIVE.xattr.")}) {
        if (key.size() > prefix.size() && key.starts_with(prefix)) return PaxKey::Attribute;
    }
    return PaxKey::Refused;
}

// A type of entry that no pack holds, in words.
std::string TypeInWords(char type)
{
    switch (type) {
    case '3': return "a character device";
    case '4': return "a block device";
    case '6': return "a FIFO";
    case '7': return "a contiguous file";
    case 'S': return "a GNU sparse file";
    case 'D': return "a GNU folder listing";
    case 'M': return "a GNU multi-volume continuation";
    case 'V': return "a GNU volume label";
    case 'N': return "a GNU old long name";
    case 'A': return "a Solaris access list";
    case 'X': return "a Solaris extended header";
    default:
        if (type > ' ' && type < 0x7F) return std::string("an entry of type ") + type;
        return "an entry of type " + std::to_string(static_cast<unsigned char>(type));
    }
}

std::uint64_t Padded(std::uint64_t size) { return (size + 511) / 512 * 512; }

}  // namespace

void TarHeaders::Add(const std::uint8_t* bytes, std::size_t size)
{
    while (size > 0 && problem_.empty()) {
        std::size_t used = 0;
        switch (expecting_) {
        case Expecting::Skipping:
            used = static_cast<std::size_t>(std::min<std::uint64_t>(skipping_, size));
            skipping_ -= used;
            if (skipping_ == 0) expecting_ = Expecting::Header;
            break;
        case Expecting::Header:
            if (partialSize_ == 0 && size >= Block) {
                used = Block;
                headerAt_ = offset_;
                offset_ += used;
                ReadHeader(bytes);
                bytes += used;
                size -= used;
                continue;
            }
            if (partialSize_ == 0) headerAt_ = offset_;
            used = std::min(size, Block - partialSize_);
            std::memcpy(partial_.data() + partialSize_, bytes, used);
            partialSize_ += used;
            if (partialSize_ == Block) {
                partialSize_ = 0;
                offset_ += used;
                ReadHeader(partial_.data());
                bytes += used;
                size -= used;
                continue;
            }
            break;
        case Expecting::Extension:
            used = static_cast<std::size_t>(std::min<std::uint64_t>(extensionSize_ - extension_.size(), size));
            extension_.append(reinterpret_cast<const char*>(bytes), used);
            if (extension_.size() == extensionSize_) {
                offset_ += used;
                ReadExtension();
                bytes += used;
                size -= used;
                continue;
            }
            break;
        case Expecting::Zeros:
            used = size;
            if (!IsZeros(bytes, size)) {
                const std::size_t at = static_cast<std::size_t>(
                    std::find_if(bytes, bytes + size, [](std::uint8_t b) { return b != 0; }) - bytes);
                Refuse("it holds bytes after its end, at byte " + std::to_string(offset_ + at) +
                       ", which tar programs read differently: nothing but zeros may follow the first zero block");
            }
            break;
        }
        offset_ += used;
        bytes += used;
        size -= used;
    }
}

void TarHeaders::Finish()
{
    if (finished_) return;
    finished_ = true;
    if (!problem_.empty()) return;
    const bool extended = extensions_.pax || extensions_.longName || extensions_.longLink;
    const bool atBlock = expecting_ == Expecting::Zeros || (expecting_ == Expecting::Header && partialSize_ == 0);
    if (!atBlock) {
        const bool inData = expecting_ == Expecting::Skipping && !extended && !lastPath_.empty();
        Refuse("it cannot be read whole: it ends inside " +
               (inData ? "the data of its member " + Shown(lastPath_) : HeaderAt(headerAt_)));
    } else if (extended) {
        Refuse(HeaderAt(headerAt_, "extension header") + " has no member after it");
    } else if (expecting_ == Expecting::Header) {
        // Both tar programs take the file's end at a block for the archive's, but so ends an archive
        // cut off after any whole member: only the end-of-archive block tells that nothing was lost.
        Refuse("it cannot be read whole: it ends " +
               (lastPath_.empty() ? std::string("before its first member") : "after its member " + Shown(lastPath_)) +
               " without the blocks that end an archive");
    }
}

std::optional<Member> TarHeaders::Next()
{
    if (members_.empty()) return std::nullopt;
    std::optional<Member> next(std::move(members_.front()));
    members_.pop_front();
    return next;
}

void TarHeaders::Refuse(std::string problem)
{
    if (problem_.empty()) problem_ = std::move(problem);
}

std::string TarHeaders::HeaderAt(std::uint64_t at, const char* what) const
{
    std::string words = std::string("its ") + what + " at byte " + std::to_string(at);
    if (!lastPath_.empty()) words += " (after its member " + Shown(lastPath_) + ")";
    return words;
}

void TarHeaders::ReadHeader(const std::uint8_t* header)
{
    if (IsZeros(header, Block)) {
        if (extensions_.pax || extensions_.longName || extensions_.longLink) {
            Refuse(HeaderAt(headerAt_, "end-of-archive block") + " follows an extension header with no member");
            return;
        }
        expecting_ = Expecting::Zeros;
        return;
    }
    const std::string_view magic = BytesOf(header, MagicField);
    const bool ustar = magic == UstarMagic;
    if (!ustar && magic != GnuMagic) {
        Refuse(HeaderAt(headerAt_) + " has neither the ustar nor the GNU magic (an old tar's header, or no " +
               "header), which tar programs read differently: make the archive with GNU tar or bsdtar");
        return;
    }
    const std::optional<std::uint64_t> checksum = PlainOctal(BytesOf(header, ChecksumField), false);
    std::uint64_t sum = 8 * ' ';
    for (std::size_t i = 0; i < Block; ++i) {
        if (i < ChecksumField.at || i >= ChecksumField.at + ChecksumField.width) sum += header[i];
    }
    if (!checksum || *checksum != sum) {
        Refuse(HeaderAt(headerAt_) + " has a wrong checksum: it is damaged");
        return;
    }
    for (const Field& field : NumericFields) {
        if (!PlainOctal(BytesOf(header, field), false)) {
            Refuse(HeaderAt(headerAt_) + " holds a number that is not plain octal in its " + field.name +
                   " field, which tar programs read differently");
            return;
        }
    }
    for (const Field& field : DeviceFields) {
        if (!PlainOctal(BytesOf(header, field), true)) {
            Refuse(HeaderAt(headerAt_) + " holds a number that is not plain octal in its " + field.name +
                   " field, which tar programs read differently");
            return;
        }
    }
    // GNU's old headers keep times and sparse maps where ustar keeps its prefix; the readers take
    // that area each in its own way.
    if (!ustar && !IsZeros(header + PrefixField.at, PrefixField.width)) {
        Refuse(HeaderAt(headerAt_) +
               " has the GNU magic and bytes where ustar keeps its prefix, which tar programs read differently");
        return;
    }
    const std::uint64_t size = *PlainOctal(BytesOf(header, SizeField), false);
    const char type = static_cast<char>(header[TypeAt]);
    switch (type) {
    case 'x':
    case 'L':
    case 'K': BeginExtension(type, size); return;
    case 'g':
        Refuse(HeaderAt(headerAt_) +
               " is a pax global header, which tar programs apply differently: make the archive without one");
        return;
    case '0':
    case '\0':
    case '1':
    case '2':
    case '5': ReadMember(header, type, size, ustar); return;
    default: {
        const std::string path = extensions_.path ? *extensions_.path : std::string(TextOf(header, NameField));
        Refuse("its member " + Shown(path) + " is " + TypeInWords(type) + ", which a pack cannot hold");
        return;
    }
    }
}

void TarHeaders::BeginExtension(char type, std::uint64_t size)
{
    const bool pax = type == 'x';
    if ((pax && (extensions_.longName || extensions_.longLink)) || (!pax && extensions_.pax)) {
        Refuse(HeaderAt(headerAt_, pax ? "pax header" : "GNU long name") +
               " follows another kind of extension for the same member, which tar programs apply differently");
        return;
    }
    bool& seen = pax ? extensions_.pax : type == 'L' ? extensions_.longName : extensions_.longLink;
    if (seen) {
        Refuse(HeaderAt(headerAt_, pax ? "pax header" : "GNU long name") +
               " is the second of its kind for the same member, which tar programs apply differently");
        return;
    }
    if (size > LargestExtension) {
        Refuse(HeaderAt(headerAt_, pax ? "pax header" : "GNU long name") + " holds " + std::to_string(size) +
               " bytes, more than libarchive reads");
        return;
    }
    seen = true;
    extensionType_ = type;
    extensionSize_ = size;
    extension_.clear();
    expecting_ = Expecting::Extension;
    if (size == 0) ReadExtension();
}

void TarHeaders::ReadExtension()
{
    if (extensionType_ == 'x') {
        ReadPaxRecords();
    } else {
        ReadLongName();
    }
    if (problem_.empty()) Skip(Padded(extensionSize_) - extensionSize_);
}

void TarHeaders::ReadLongName()
{
    const std::size_t nul = extension_.find('\0');
    if (nul != std::string::npos && nul + 1 < extension_.size()) {
        Refuse(HeaderAt(headerAt_, "GNU long name") +
               " has a NUL before its end, where tar programs end it differently");
        return;
    }
    std::string name = extension_.substr(0, nul);
    if (name.empty()) {
        Refuse(HeaderAt(headerAt_, "GNU long name") + " is empty");
        return;
    }
    (extensionType_ == 'L' ? extensions_.path : extensions_.linkPath) = std::move(name);
}

void TarHeaders::ReadPaxRecords()
{
    const std::string_view records = extension_;
    std::vector<std::string_view> keys;  // the keys of this header so far
    for (std::size_t at = 0; at < records.size();) {
        const std::string_view rest = records.substr(at);
        const auto where = [&] { return HeaderAt(headerAt_, "pax header") + " has a record "; };
        if (rest[0] == ' ' || rest[0] == '\t') {
            Refuse(where() + "whose length has a blank or a tab before it, which tar programs read differently");
            return;
        }
        const std::size_t digits = std::min(rest.find_first_not_of("0123456789"), rest.size());
        if (digits == 0) {
            Refuse(HeaderAt(headerAt_, "pax header") +
                   " holds bytes that are no record where its records should fill it, which tar programs read "
                   "differently");
            return;
        }
        if (rest[0] == '0') {
            Refuse(where() + "whose length has leading zeros, which tar programs read differently");
            return;
        }
        if (digits == rest.size() || rest[digits] != ' ' ||
            (digits + 1 < rest.size() && (rest[digits + 1] == ' ' || rest[digits + 1] == '\t'))) {
            Refuse(where() + "whose length is not followed by one blank alone, which tar programs read differently");
            return;
        }
        const std::uint64_t length =
            digits > 7 ? LargestExtension + 1 : std::stoull(std::string(rest.substr(0, digits)));
        if (length > rest.size() || rest[length - 1] != '\n') {
            const bool newline = rest.find('\n', digits) != std::string_view::npos;
            Refuse(where() + (newline ? "whose length is not its record's length" : "without its final newline") +
                   ", which tar programs read differently");
            return;
        }
        const std::string_view record = rest.substr(digits + 1, length - digits - 2);
        const std::size_t equals = record.find('=');
        if (equals == std::string_view::npos || equals == 0) {
            Refuse(where() + "without a key and \"=\", which tar programs read differently");
            return;
        }
        const std::string_view key = record.substr(0, equals);
        if (std::find(keys.begin(), keys.end(), key) != keys.end()) {
            Refuse(where() + "of the key " + Shown(key) + " a second time, which tar programs read differently");
            return;
        }
        keys.push_back(key);
        if (std::string problem = PaxRecordProblem(key, record.substr(equals + 1)); !problem.empty()) {
            Refuse(where() + problem);
            return;
        }
        at += length;
    }
}

std::string TarHeaders::PaxRecordProblem(std::string_view key, std::string_view value)
{
    const PaxKey meaning = PaxKeyOf(key);
    if (meaning == PaxKey::Refused) {
        return "of the key " + Shown(key) +
               ", which tar programs read differently or not at all: make the archive with pax keys of names, "
               "sizes, times and owners alone";
    }
    if (!IsUtf8(value)) return "whose value of " + Shown(key) + " is not UTF-8, which tar programs read differently";
    const bool text = meaning == PaxKey::Path || meaning == PaxKey::LinkPath || meaning == PaxKey::Name;
    if (text && (value.empty() || value.find('\0') != std::string_view::npos)) {
        return "whose value of " + Shown(key) + " is empty or holds a NUL, which tar programs read differently";
    }
    const bool number = meaning == PaxKey::Size || meaning == PaxKey::Number;
    if ((number && !IsDecimal(value)) || (meaning == PaxKey::Time && !IsTime(value))) {
        return "whose value of " + Shown(key) + " is not a plain decimal number, which tar programs read differently";
    }
    if (meaning == PaxKey::Path) extensions_.path = std::string(value);
    if (meaning == PaxKey::LinkPath) extensions_.linkPath = std::string(value);
    if (meaning == PaxKey::Size) extensions_.size = std::stoull(std::string(value));
    return {};
}

void TarHeaders::ReadMember(const std::uint8_t* header, char type, std::uint64_t headerSize, bool ustar)
{
    std::string path;
    if (extensions_.path) {
        path = std::move(*extensions_.path);
    } else {
        // As GNU tar joins them: the prefix, "/", the name. libarchive leaves the "/" out after a
        // prefix that ends in one, and the readings differ.
        const std::string_view prefix = ustar ? TextOf(header, PrefixField) : std::string_view();
        path = prefix.empty() ? std::string() : std::string(prefix) + "/";
        path += TextOf(header, NameField);
    }
    const std::string link =
        extensions_.linkPath ? std::move(*extensions_.linkPath) : std::string(TextOf(header, LinkField));
    const std::uint64_t size = extensions_.size.value_or(headerSize);
    extensions_ = {};
    const MemberKind kind = type == '5'   ? MemberKind::Folder
                            : type == '1' ? MemberKind::HardLink
                            : type == '2' ? MemberKind::SymbolicLink
                                          : MemberKind::File;
    const bool isLink = kind == MemberKind::HardLink || kind == MemberKind::SymbolicLink;
    const auto its = [&] { return "its member " + Shown(path); };
    if (path.empty()) {
        Refuse(HeaderAt(headerAt_) + " is a member without a name");
    } else if (!IsUtf8(path)) {
        Refuse(its() +
               " has a name that is not UTF-8, which tar programs read differently: make the archive with names in "
               "UTF-8");
    } else if (!IsUtf8(link)) {
        Refuse(its() + " has a link target that is not UTF-8, which tar programs read differently");
    } else if (kind != MemberKind::Folder && path.back() == '/') {
        Refuse(its() +
               " is no folder but its name ends in \"/\", which tar programs each make a folder of in their own "
               "way");
    } else if (kind != MemberKind::File && size != 0) {
        Refuse(its() + " is a " + (isLink ? "link" : "folder") + " with " + std::to_string(size) +
               " bytes of data, which tar programs read differently");
    } else if (isLink == link.empty()) {
        Refuse(its() + (isLink ? " is a link without a target" : " is no link but has a link target") +
               ", which tar programs read differently");
    }
    if (!problem_.empty()) return;
    Member member{win32::AnsiToWide(path), kind, kind == MemberKind::File ? size : 0,
                  kind == MemberKind::HardLink ? win32::AnsiToWide(link) : WideString()};
    members_.push_back(std::move(member));
    lastPath_ = std::move(path);
    Skip(Padded(size));
}

void TarHeaders::Skip(std::uint64_t bytes)
{
    skipping_ = bytes;
    expecting_ = bytes == 0 ? Expecting::Header : Expecting::Skipping;
}

}  // namespace archives
