// The room on the volume that holds a folder: its bytes, as GetDiskFreeSpaceExW tells them, and its free file entries.
#pragma once

#include "base/WideString.h"

#include <cstdint>
#include <optional>

namespace win32 {

// The bytes of the volume that holds `folder` (a folder that exists): those free to the caller
// (less where a quota or the blocks the system keeps for itself stand in the way), the whole
// volume's, and those free on it. False, with the last error set, when the volume cannot tell.
bool GetDiskFreeSpaceExW(const WideString& folder, std::uint64_t& freeBytesAvailableToCaller,
                         std::uint64_t& totalNumberOfBytes, std::uint64_t& totalNumberOfFreeBytes);

// How many more files and folders the volume that holds `folder` (a folder that exists) lets the
// caller make, where the volume limits their number; none where it sets no such limit, and only
// its bytes run out. Windows volumes set none: NTFS and ReFS add file records as long as there is
// space, and FAT limits the entries of each folder, not of the volume. A Linux file system that
// counts its inodes (ext4, tmpfs) limits them; one that makes inodes as it needs them (btrfs) does
// not. False, with the last error set, when the volume cannot be asked, as GetDiskFreeSpaceExW fails.
bool GetFreeFileEntries(const WideString& folder, std::optional<std::uint64_t>& entries);

}  // namespace win32
