// What a file of the target holds, compared with what the pack has for it: bytes as they come, all
// of a file's bytes, the bytes of another file, a digest. Each difference is told in words.
#pragma once

#include "Sha256.h"

#include "base/WideString.h"
#include "win32/FileContent.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Whether the rest of `file` holds exactly `size` bytes equal to `bytes`; `buffer` is reused from
// one call to the next.
bool ReadsAs(win32::FileContent& file, const std::uint8_t* bytes, std::size_t size, std::vector<std::uint8_t>& buffer);

// Whether `file` has nothing left to read.
bool AtEnd(win32::FileContent& file);

// Why the file `shown` could not be opened or read, by the last error: it is missing, or cannot be read.
std::string ReadFailure(const std::string& shown);

// That the file `shown` holds `size` bytes where the pack has `packSize`.
std::string SizeDifference(const std::string& shown, std::uint64_t size, std::uint64_t packSize);

// Why the target's file `path` (`shown` in the words) does not hold exactly `bytes`; empty when it
// does. A file that is missing or cannot be read differs too.
std::string ContentDifference(const WideString& path, const std::string& shown, const std::vector<std::uint8_t>& bytes);

// Why the file `path` (`shown`) does not hold the bytes of the file `original`; empty when it does.
std::string LinkedContentDifference(const WideString& path, const std::string& shown, const WideString& original);

// Why the file `path` (`shown`) does not hold the bytes whose digest is `expected`; empty when it does.
std::string DigestDifference(const WideString& path, const std::string& shown, const Sha256::Digest& expected);
