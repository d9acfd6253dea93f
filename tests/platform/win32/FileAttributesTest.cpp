// The attribute word: read from the entry, written back by the Win32 rules, links never followed.
#include "win32/FileAttributes.h"

#include "Links.h"
#include "Attributes.h"
#include "Wine.h"
#include "TempDrive.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using namespace win32;
using testing_support::BesideArchive;
using testing_support::TempDrive;
using testing_support::WriteFile;

// New files are compared through BesideArchive because Windows itself sets the archive bit on a
// freshly written file. For stored.jpg the whole word is compared, as the test set that bit on
// purpose.
TEST(FileAttributes, ReadFromTheEntry)
{
    TempDrive drive;
    WriteFile(drive.Host("plain.jpg"));
    WriteFile(drive.Host("locked.jpg"));
    ASSERT_TRUE(SetFileAttributesW(drive.Windows("locked.jpg"), faReadOnly));
    WriteFile(drive.Host("stored.jpg"));
    ASSERT_TRUE(SetFileAttributesW(drive.Windows("stored.jpg"), faHidden | faSysFile | faArchive));
    fs::create_directory(drive.Host("folder"));

    EXPECT_EQ(BesideArchive(GetFileAttributesW(drive.Windows("plain.jpg"))), 0u);
    EXPECT_EQ(BesideArchive(GetFileAttributesW(drive.Windows("locked.jpg"))), faReadOnly);
    EXPECT_EQ(GetFileAttributesW(drive.Windows("stored.jpg")), faHidden | faSysFile | faArchive);
    EXPECT_EQ(GetFileAttributesW(drive.Windows("folder")), faDirectory);
    // A trailing separator or a final "." still names the folder, so its attributes must not
    // change with the spelling.
    EXPECT_EQ(GetFileAttributesW(drive.Windows("folder\\")), faDirectory);
    EXPECT_EQ(GetFileAttributesW(drive.Windows("folder\\.")), faDirectory);
}

TEST(FileAttributes, AFolderKeepsItsReadOnlyBit)
{
    TAMBORELS_NOT_UNDER_WINE("keeps no read-only bit on a folder");
    TempDrive drive;
    fs::create_directory(drive.Host("frozen"));
    ASSERT_TRUE(SetFileAttributesW(drive.Windows("frozen"), faReadOnly));
    EXPECT_EQ(GetFileAttributesW(drive.Windows("frozen")), faDirectory | faReadOnly);
}

// The word describes the link and not its target. Only a folder link carries the directory bit as
// well, and a link that leads nowhere still reads as an entry instead of failing.
TEST(FileAttributes, ALinkReadsAsAReparsePointWhateverItLeadsTo)
{
    TAMBORELS_NEEDS_LINKS();
    TempDrive drive;
    WriteFile(drive.Host("plain.jpg"));
    fs::create_directory(drive.Host("folder"));
    testing_support::MakeFolderLink(drive.Host("folder"), drive.Host("folderLink"));
    testing_support::MakeLink(drive.Host("plain.jpg"), drive.Host("fileLink"));
    testing_support::MakeLink(drive.Host("nowhere"), drive.Host("danglingLink"));
    EXPECT_EQ(GetFileAttributesW(drive.Windows("folderLink")), faReparsePoint | faDirectory);
    EXPECT_EQ(GetFileAttributesW(drive.Windows("fileLink")), faReparsePoint);
    EXPECT_EQ(GetFileAttributesW(drive.Windows("danglingLink")), faReparsePoint);
}

// InvalidFileAttributes has every bit set, so a caller must compare with it before testing single
// bits: a failed read would otherwise look like a folder. The paths fail for different reasons,
// among them a file spelt with a trailing separator, an empty path, a quote in the name and a name
// of 300 characters, above the usual limit of 255.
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

TEST(FileAttributes, HiddenSystemAndArchiveAreStoredAndCleared)
{
    TempDrive drive;
    WriteFile(drive.Host("f"));
    // The directory bit describes what the entry is and cannot be set: the call succeeds, and the
    // file stays a file.
    ASSERT_TRUE(SetFileAttributesW(drive.Windows("f"), faReadOnly | faHidden | faArchive | faDirectory));
    EXPECT_EQ(GetFileAttributesW(drive.Windows("f")), faReadOnly | faHidden | faArchive) << "folder bit ignored";

    // Clearing the read-only bit alone leaves the others as they were.
    ASSERT_TRUE(SetFileAttributesW(drive.Windows("f"), GetFileAttributesW(drive.Windows("f")) & ~faReadOnly));
    EXPECT_EQ(GetFileAttributesW(drive.Windows("f")), faHidden | faArchive);

    // A write replaces the settable bits instead of adding to them, so zero clears hidden as well
    // as archive.
    ASSERT_TRUE(SetFileAttributesW(drive.Windows("f"), 0));
    EXPECT_EQ(BesideArchive(GetFileAttributesW(drive.Windows("f"))), 0u);
}

// Writing back the reparse bit that a link already shows succeeds, while setting read-only or
// system on the link is refused. The caller therefore gets a failure rather than a change to the
// target.
TEST(FileAttributes, LinksAreNeverFollowedWhenWritten)
{
    TAMBORELS_NEEDS_LINKS();
    TempDrive drive;
    WriteFile(drive.Host("target"));
    testing_support::MakeLink(drive.Host("target"), drive.Host("link"));
    EXPECT_TRUE(SetFileAttributesW(drive.Windows("link"), faReparsePoint));
    EXPECT_FALSE(SetFileAttributesW(drive.Windows("link"), faReadOnly));
    EXPECT_FALSE(SetFileAttributesW(drive.Windows("link"), faSysFile));
    // Return values alone would not show a write that went through the link, so the target's own
    // attributes are read too.
    EXPECT_EQ(BesideArchive(GetFileAttributesW(drive.Windows("target"))), 0u);
    EXPECT_FALSE(SetFileAttributesW(drive.Windows("missing"), faNormal));
}

}  // namespace
