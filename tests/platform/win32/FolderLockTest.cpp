// Folder locks: one owner at a time, whatever path names the folder; free again once released.
#include "win32/FolderLock.h"

#include "Links.h"
#include "TempDrive.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using namespace win32;
using testing_support::TempDrive;
using testing_support::WriteFile;

// Takes locks on folders and asks Held whether each attempt won. A lock lasts as long as its
// FolderLock object, so attempts written as temporaries let go at the end of their statement and
// do not disturb later ones, while named objects keep the folder taken.
TEST(FolderLock, OneOwnerAtATimeInThisProcessWhateverPathNamesTheFolder)
{
    const TempDrive drive;
    fs::create_directories(drive.Host("target"));

    FolderLock first = LockFolderW(drive.Windows("target"));
    ASSERT_TRUE(first.Held());
    EXPECT_FALSE(LockFolderW(drive.Windows("target\\")).Held());
    EXPECT_TRUE(LockFolderW(drive.Windows()).Held()) << "another folder, the parent, is free";

    // Assigning an empty lock releases the one held, without waiting for the end of the scope.
    first = FolderLock();
    EXPECT_TRUE(LockFolderW(drive.Windows("target")).Held()) << "free again once the first lock went";
    if (testing_support::LinksAvailable()) {
        testing_support::MakeFolderLink(drive.Host("target"), drive.Host("alias"));
        // Needs a name to stay alive: as a temporary it would be gone before the attempt through
        // the link.
        const FolderLock again = LockFolderW(drive.Windows("target"));
        EXPECT_FALSE(LockFolderW(drive.Windows("alias")).Held()) << "the same folder by a link";
    }
}

// A path that names no local folder gives a lock that is not held, so a caller learns of the
// refusal from Held.
TEST(FolderLock, NeedsAnExistingFolder)
{
    const TempDrive drive;
    WriteFile(drive.Host("file"));
    EXPECT_FALSE(LockFolderW(drive.Windows("missing")).Held());
    EXPECT_FALSE(LockFolderW(drive.Windows("file")).Held());
    EXPECT_FALSE(LockFolderW(u"").Held());
    EXPECT_FALSE(LockFolderW(u"\\\\server\\share").Held());
}

}  // namespace
