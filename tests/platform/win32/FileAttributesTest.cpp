// The attribute word: read from modes, names, links and user.DOSATTRIB; written back by the Win32 rules.
#include "win32/FileAttributes.h"

#include "TempDrive.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/xattr.h>

namespace {

namespace fs = std::filesystem;
using namespace win32;
using testing_support::TempDrive;
using testing_support::WriteFile;

mode_t ModeOf(const fs::path& path)
{
    struct stat status {};
    ::lstat(path.c_str(), &status);
    return status.st_mode & 07777;
}

TEST(FileAttributes, ReadFromTheEntry)
{
    TempDrive drive;
    WriteFile(drive.Host("plain.jpg"));
    WriteFile(drive.Host(".dotted"));
    WriteFile(drive.Host("locked.jpg"));
    ::chmod(drive.Host("locked.jpg").c_str(), 0444);
    WriteFile(drive.Host("stored.jpg"));
    ::setxattr(drive.Host("stored.jpg").c_str(), "user.DOSATTRIB", "0x26", 4, 0);
    fs::create_directory(drive.Host("folder"));
    fs::create_directory(drive.Host("frozen"));
    ::chmod(drive.Host("frozen").c_str(), 0555);
    fs::create_directory_symlink(drive.Host("folder"), drive.Host("folderLink"));
    fs::create_symlink(drive.Host("plain.jpg"), drive.Host("fileLink"));
    fs::create_symlink(drive.Host("nowhere"), drive.Host("danglingLink"));

    EXPECT_EQ(GetFileAttributesW(drive.Windows("plain.jpg")), faNormal);
    EXPECT_EQ(GetFileAttributesW(drive.Windows(".dotted")), faHidden);
    EXPECT_EQ(GetFileAttributesW(drive.Windows("locked.jpg")), faReadOnly);
    EXPECT_EQ(GetFileAttributesW(drive.Windows("stored.jpg")), faHidden | faSysFile | faArchive);
    EXPECT_EQ(GetFileAttributesW(drive.Windows("folder")), faDirectory);
    EXPECT_EQ(GetFileAttributesW(drive.Windows("folder\\")), faDirectory);
    EXPECT_EQ(GetFileAttributesW(drive.Windows("frozen")), faDirectory | faReadOnly);
    EXPECT_EQ(GetFileAttributesW(drive.Windows("folderLink")), faReparsePoint | faDirectory);
    EXPECT_EQ(GetFileAttributesW(drive.Windows("fileLink")), faReparsePoint);
    EXPECT_EQ(GetFileAttributesW(drive.Windows("danglingLink")), faReparsePoint);
    EXPECT_EQ(GetFileAttributesW(drive.Windows("folder\\.")), faDirectory);
}

TEST(FileAttributes, FailedReadsGiveEveryBit)
{
    TempDrive drive;
    WriteFile(drive.Host("file"));
    for (const std::u16string& path : {drive.Windows("missing"), drive.Windows("file\\"), std::u16string(),
                                       std::u16string(u"\\\\server\\share"), drive.Windows("a\"b"),
                                       drive.Windows(std::string(300, 'n'))}) {
        EXPECT_EQ(GetFileAttributesW(path), InvalidFileAttributes);
    }
}

TEST(FileAttributes, ReadOnlyIsWrittenToTheModeBits)
{
    TempDrive drive;
    WriteFile(drive.Host("f"));
    ::chmod(drive.Host("f").c_str(), 0664);

    ASSERT_TRUE(SetFileAttributesW(drive.Windows("f"), faReadOnly));
    EXPECT_EQ(ModeOf(drive.Host("f")), 0444u) << "setting read-only takes every write right away";
    EXPECT_EQ(GetFileAttributesW(drive.Windows("f")), faReadOnly);

    ASSERT_TRUE(SetFileAttributesW(drive.Windows("f"), faNormal));
    EXPECT_EQ(ModeOf(drive.Host("f")), 0644u) << "clearing read-only gives the owner the right to write";
}

TEST(FileAttributes, HiddenSystemAndArchiveAreStoredAndCleared)
{
    TempDrive drive;
    WriteFile(drive.Host("f"));
    ASSERT_TRUE(SetFileAttributesW(drive.Windows("f"), faReadOnly | faHidden | faArchive | faDirectory));
    EXPECT_EQ(GetFileAttributesW(drive.Windows("f")), faReadOnly | faHidden | faArchive) << "folder bit ignored";

    // Clearing the read-only bit alone leaves the others as they were.
    ASSERT_TRUE(SetFileAttributesW(drive.Windows("f"), GetFileAttributesW(drive.Windows("f")) & ~faReadOnly));
    EXPECT_EQ(GetFileAttributesW(drive.Windows("f")), faHidden | faArchive);

    ASSERT_TRUE(SetFileAttributesW(drive.Windows("f"), 0));
    EXPECT_EQ(GetFileAttributesW(drive.Windows("f")), faNormal);
    char value[16];
    EXPECT_LT(::getxattr(drive.Host("f").c_str(), "user.DOSATTRIB", value, sizeof value), 0);
}

TEST(FileAttributes, LinksAreNeverFollowedWhenWritten)
{
    TempDrive drive;
    WriteFile(drive.Host("target"));
    fs::create_symlink(drive.Host("target"), drive.Host("link"));
    EXPECT_TRUE(SetFileAttributesW(drive.Windows("link"), faReparsePoint));
    EXPECT_FALSE(SetFileAttributesW(drive.Windows("link"), faReadOnly));
    EXPECT_FALSE(SetFileAttributesW(drive.Windows("link"), faSysFile));
    EXPECT_EQ(GetFileAttributesW(drive.Windows("target")), faNormal);
    EXPECT_FALSE(SetFileAttributesW(drive.Windows("missing"), faNormal));
}

}  // namespace
