// When two file identities are one entry: the numbers a volume gives a file, and the one rule that compares them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace win32 {

// The 128-bit file id of a volume that numbers its files so (FILE_ID_128: NTFS, ReFS), byte by byte.
using FileId128 = std::array<std::uint8_t, 16>;

// What a handle tells of the entry it is open on: the volume's serial number, the 64-bit file index
// of GetFileInformationByHandle, and the 128-bit id where the volume gives one (its serial then the
// 64-bit one that comes with it). On Linux the device and inode numbers, with no 128-bit id.
struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
    std::optional<FileId128> id;
};

// Whether two identities name one entry: on one volume, the same 128-bit id where both have one
// (the 64-bit index repeats on ReFS), else the same 64-bit index. An id or index of zero is unknown
// (FAT, a redirected folder): such an identity is the same as nothing, not even itself, so two
// files are never taken for one. None (nothing there) is the same as nothing either.
bool SameFile(const FileIdentity& one, const FileIdentity& other);
bool SameFile(const std::optional<FileIdentity>& one, const std::optional<FileIdentity>& other);

}  // namespace win32
