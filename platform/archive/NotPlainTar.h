// Why a file is no uncompressed tar archive, in words that tell the pack's maker what it is and what to do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace archives {

// Why a file that libarchive finds no format in is no tar archive, by its first `size` bytes at
// `start`: the compression they begin with ("it is not an uncompressed tar archive but a
// gzip-compressed file: ..."); empty when they begin with none known.
std::string CompressionProblem(const std::uint8_t* start, std::size_t size);

// Why an archive in libarchive's format `format` (archive_format(), which names it `name`) is no
// tar archive ("it is not a tar archive but a zip archive: ..."); empty for a tar archive.
std::string FormatProblem(int format, const char* name);

}  // namespace archives
