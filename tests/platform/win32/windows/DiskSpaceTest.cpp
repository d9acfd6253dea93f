// Free file entries on Windows hosts: none, since no Windows volume limits its files but by their space.
#include "win32/DiskSpace.h"
#include "win32/LastError.h"

#include "TempDrive.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace {

TEST(FreeFileEntriesOnWindows, AreNoneForEveryFolderThatExists)
{
    const testing_support::TempDrive drive;
    testing_support::WriteFile(drive.Host("folder/file.txt"));
    for (const char* folder : {"", "folder", "folder\\"}) {
        std::optional<std::uint64_t> entries = 7;
        ASSERT_TRUE(win32::GetFreeFileEntries(drive.Windows(folder), entries)) << folder << ": "
                                                                                << win32::GetLastError();
        EXPECT_EQ(entries, std::nullopt) << folder;
    }
}

}  // namespace
