// CompressionProblem and FormatProblem: a compression known by the signature its stream begins with, a format by libarchive's code.
#include "archive/NotPlainTar.h"

#include <archive.h>

#include <cstring>
#include <string_view>

namespace archives {

namespace {

constexpr char WhatToDo[] = ": make it with tar, uncompressed";

}  // namespace

std::string CompressionProblem(const std::uint8_t* start, std::size_t size)
{
    struct Signature {
        std::string_view bytes;
        const char* compression;
    };
    static constexpr Signature Signatures[] = {
        {"\x1F\x8B", "gzip"},
        {"\x1F\x9D", "compress (.Z)"},
        {"BZh", "bzip2"},
        {{"\xFD\x37zXZ\0", 6}, "xz"},
        {"\x28\xB5\x2F\xFD", "zstd"},
        {"LZIP", "lzip"},
        {"\x04\x22\x4D\x18", "lz4"},
        {{"\x89LZO\0\r\n\x1A\n", 9}, "lzop"},
    };
    for (const Signature& signature : Signatures) {
        if (size >= signature.bytes.size() && std::memcmp(start, signature.bytes.data(), signature.bytes.size()) == 0) {
            return std::string("it is not an uncompressed tar archive but a ") + signature.compression +
                   "-compressed file" + WhatToDo;
        }
    }
    return {};
}

std::string FormatProblem(int format, const char* name)
{
    const char* what = nullptr;
    switch (format & ARCHIVE_FORMAT_BASE_MASK) {
    case ARCHIVE_FORMAT_TAR: return {};
    case ARCHIVE_FORMAT_ZIP: what = "a zip archive"; break;
    case ARCHIVE_FORMAT_CPIO: what = "a cpio archive"; break;
    case ARCHIVE_FORMAT_ISO9660: what = "an ISO 9660 disc image"; break;
    case ARCHIVE_FORMAT_7ZIP: what = "a 7-Zip archive"; break;
    case ARCHIVE_FORMAT_RAR:
    case ARCHIVE_FORMAT_RAR_V5: what = "a RAR archive"; break;
    case ARCHIVE_FORMAT_AR: what = "an ar archive"; break;
    case ARCHIVE_FORMAT_CAB: what = "a cabinet file"; break;
    case ARCHIVE_FORMAT_LHA: what = "an LHA archive"; break;
    case ARCHIVE_FORMAT_XAR: what = "a xar archive"; break;
    case ARCHIVE_FORMAT_MTREE: what = "an mtree listing"; break;
    case ARCHIVE_FORMAT_WARC: what = "a WARC file"; break;
    default:
        return std::string("it is not a tar archive but a file in the format libarchive calls ") +
               (name != nullptr ? name : "unknown") + WhatToDo;
    }
    return std::string("it is not a tar archive but ") + what + WhatToDo;
}

}  // namespace archives
