// DirectoryExists on 8-bit Windows paths.
#include "vcl/SysUtils.h"

#include "TempDrive.h"

#include <gtest/gtest.h>

namespace {

using testing_support::TempDrive;
using testing_support::WriteFile;

// Builds a small folder tree on a temporary drive D and asks about it by Windows path. A trailing
// backslash makes no difference, while a file, a missing name and an empty path all count as no
// folder.
TEST(DirectoryExists, TellsFoldersFromFilesAndMissingNames)
{
    const TempDrive drive('D');
    std::filesystem::create_directories(drive.Host("Mervadex/Library/Tamborels"));
    std::filesystem::create_directories(drive.Host("N\xC3\xBA mero"));
    WriteFile(drive.Host("Mervadex/readme.txt"));
    EXPECT_TRUE(DirectoryExists("D:\\Mervadex\\Library\\Tamborels\\"));
    EXPECT_TRUE(DirectoryExists("D:\\Mervadex\\Library\\Tamborels"));
    // The two-byte letter shows that UTF-8 names reach the disk unchanged.
    EXPECT_TRUE(DirectoryExists("D:\\N\xC3\xBA mero"));
    EXPECT_FALSE(DirectoryExists("D:\\Mervadex\\readme.txt"));
    EXPECT_FALSE(DirectoryExists("D:\\Mervadex\\Missing"));
    EXPECT_FALSE(DirectoryExists(""));
}

}  // namespace
