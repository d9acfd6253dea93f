// Folder creation and removal, and file deletion, by the Win32 rules also when running as root.
#include "win32/FileAttributes.h"
#include "win32/FileOperations.h"
#include "win32/Folders.h"

#include "Links.h"
#include "Wine.h"
#include "TempDrive.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using namespace win32;
using testing_support::TempDrive;
using testing_support::WriteFile;

// Exercises creating and removing folders and deleting files, checking the returned result and
// often the state left on the host. The refusals matter as much as the successes, because a POSIX
// host would by itself allow some of what Win32 forbids. Links get tests of their own, in which
// the link must go and its target must stay.
TEST(CreateDirectory, NeedsTheParentAndAFreeName)
{
    TempDrive drive;
    EXPECT_TRUE(CreateDirectoryW(drive.Windows("a")));
    EXPECT_TRUE(fs::is_directory(drive.Host("a")));
    EXPECT_FALSE(CreateDirectoryW(drive.Windows("a")));
    // Only the last name is created, so a missing parent is a failure here, unlike in
    // CreateDirectoryTreeW.
    EXPECT_FALSE(CreateDirectoryW(drive.Windows("missing\\b")));
    EXPECT_FALSE(CreateDirectoryW(u""));
}

// An existing folder counts as success, so a repeated call does no harm. A file does not, whether
// it stands at the end of the path or where a parent is needed. The closing backslash in the first
// call must not count as a further, nameless folder.
TEST(CreateDirectoryTree, CreatesEveryMissingParentAndAcceptsWhatExists)
{
    TempDrive drive;
    EXPECT_TRUE(CreateDirectoryTreeW(drive.Windows("x\\y\\z\\")));
    EXPECT_TRUE(fs::is_directory(drive.Host("x/y/z")));
    EXPECT_TRUE(CreateDirectoryTreeW(drive.Windows("x\\y")));
    WriteFile(drive.Host("file"));
    EXPECT_FALSE(CreateDirectoryTreeW(drive.Windows("file")));
    EXPECT_FALSE(CreateDirectoryTreeW(drive.Windows("file\\sub")));
    EXPECT_FALSE(CreateDirectoryTreeW(u"\\\\server\\share\\x"));
}

TEST(RemoveDirectory, RemovesOnlyEmptyWritableFolders)
{
    TempDrive drive;
    fs::create_directories(drive.Host("empty"));
    // A subfolder alone, itself empty, is enough to make "full" count as not empty.
    fs::create_directories(drive.Host("full/sub"));
    WriteFile(drive.Host("file"));

    EXPECT_TRUE(RemoveDirectoryW(drive.Windows("empty\\")));
    EXPECT_FALSE(fs::exists(drive.Host("empty")));
    EXPECT_FALSE(RemoveDirectoryW(drive.Windows("full")));
    EXPECT_FALSE(RemoveDirectoryW(drive.Windows("file")));
    EXPECT_FALSE(RemoveDirectoryW(drive.Windows("missing")));
}

// The folder is empty, so the read-only bit is the sole ground for refusal. POSIX looks at the
// parent's permissions when a folder is removed and not at the folder's own, so the bit needs a
// check of its own.
TEST(RemoveDirectory, RefusesAReadOnlyFolder)
{
    TAMBORELS_NOT_UNDER_WINE("keeps no read-only bit on a folder");
    TempDrive drive;
    fs::create_directories(drive.Host("frozen"));
    ASSERT_TRUE(SetFileAttributesW(drive.Windows("frozen"), faReadOnly));
    EXPECT_FALSE(RemoveDirectoryW(drive.Windows("frozen")));
    EXPECT_TRUE(fs::exists(drive.Host("frozen")));
}

TEST(RemoveDirectory, RemovesALinkToAFolderAsALink)
{
    TAMBORELS_NEEDS_LINKS();
    TempDrive drive;
    WriteFile(drive.Host("outside/keep.jpg"));
    testing_support::MakeFolderLink(drive.Host("outside"), drive.Host("link"));
    // On POSIX systems a closing slash makes a path name the link's target, so the separator must
    // not lead the removal past the link.
    EXPECT_TRUE(RemoveDirectoryW(drive.Windows("link\\")));
    // symlink_status looks at the link itself, so a link left behind would be seen even if its
    // target had gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(drive.Host("link"))));
    EXPECT_TRUE(fs::exists(drive.Host("outside/keep.jpg")));
}

// POSIX lets a file be unlinked whatever its own write permission, so the refusal of "locked"
// rests on the attribute.
TEST(DeleteFile, RefusesReadOnlyFilesFoldersAndMissingNames)
{
    TempDrive drive;
    WriteFile(drive.Host("plain"));
    WriteFile(drive.Host("locked"));
    ASSERT_TRUE(SetFileAttributesW(drive.Windows("locked"), faReadOnly));
    fs::create_directory(drive.Host("folder"));

    EXPECT_TRUE(DeleteFileW(drive.Windows("plain")));
    EXPECT_FALSE(fs::exists(drive.Host("plain")));
    EXPECT_FALSE(DeleteFileW(drive.Windows("locked")));
    EXPECT_TRUE(fs::exists(drive.Host("locked")));
    EXPECT_FALSE(DeleteFileW(drive.Windows("folder")));
    EXPECT_FALSE(DeleteFileW(drive.Windows("missing")));
    // The name holds a newline, a character Windows does not allow in file names.
    EXPECT_FALSE(DeleteFileW(drive.Windows("a\nb")));
}

TEST(DeleteFile, DeletesALinkToAFileAndRefusesALinkToAFolder)
{
    TAMBORELS_NEEDS_LINKS();
    TempDrive drive;
    WriteFile(drive.Host("outside/keep"));
    testing_support::MakeLink(drive.Host("outside/keep"), drive.Host("fileLink"));
    testing_support::MakeFolderLink(drive.Host("outside"), drive.Host("folderLink"));
    EXPECT_TRUE(DeleteFileW(drive.Windows("fileLink")));
    EXPECT_TRUE(fs::exists(drive.Host("outside/keep")));
    // A link to a folder counts as a folder here: it is RemoveDirectoryW that takes such a link
    // away.
    EXPECT_FALSE(DeleteFileW(drive.Windows("folderLink")));
}

}  // namespace
