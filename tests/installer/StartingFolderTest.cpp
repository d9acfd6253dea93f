// The folder tar is started in: as it stands up to MAX_PATH, deeper by its short form where the volume keeps one, else none.
#include "StartingFolder.h"

#include "TempDrive.h"

#include "win32/CodePage.h"
#include "win32/FileIdentity.h"
#include "win32/ShortPathName.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using testing_support::TempDrive;

// A folder on T: whose path, with its final "\", has `length` characters.
std::string FolderOfLength(const TempDrive& drive, std::size_t length)
{
    const std::string first(200, 'a');
    const std::string second(length - std::string("T:\\").size() - first.size() - 2, 'b');
    std::filesystem::create_directories(drive.Host(first + "/" + second));
    return "T:\\" + first + "\\" + second + "\\";
}

TEST(StartingFolder, UpToTheLimitAsItStandsBeyondItByItsShortFormOrNone)
{
    const TempDrive drive('T');
    for (const std::size_t length : {LongestStartingFolder - 1, LongestStartingFolder}) {
        const std::string folder = FolderOfLength(drive, length);
        EXPECT_EQ(StartingFolderOf(folder), folder) << length;
    }

    const std::string deep = FolderOfLength(drive, LongestStartingFolder + 1);
    const auto shortForm = win32::GetShortPathNameW(win32::AnsiToWide(deep));
    ASSERT_TRUE(shortForm.has_value());
    const bool volumeKeepsShortNames = shortForm->size() + 1 <= LongestStartingFolder;
    const auto starting = StartingFolderOf(deep);
    ASSERT_EQ(starting.has_value(), volumeKeepsShortNames) << "Linux keeps no short names; Windows volumes may";
    if (starting) {
        EXPECT_LE(win32::AnsiToWide(*starting).size(), LongestStartingFolder);
        EXPECT_TRUE(win32::SameFile(win32::GetFileIdentityW(win32::AnsiToWide(*starting)),
                                     win32::GetFileIdentityW(win32::AnsiToWide(deep))));
    }
    EXPECT_FALSE(StartingFolderOf("T:\\" + std::string(200, 'a') + "\\" + std::string(200, 'm') + "\\").has_value())
        << "a folder that does not exist has no short form";
}

}  // namespace
