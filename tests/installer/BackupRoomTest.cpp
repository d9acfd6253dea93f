// StepAside and MoveIntoBackup on their own: what they answer for an entry that is held, and the bits a folder keeps when it goes entry by entry.
#include "BackupRoom.h"

#include "TempDrive.h"
#include "Wine.h"

#include "win32/FaultSeam.h"
#include "win32/FileAttributes.h"
#include "win32/LastError.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::WriteFile;

// Drive T: with a target and its backup folder; no waiter is set, so a planted hold fails at once.
class BackupRoom : public testing::Test {
protected:
    BackupRoom() { fs::create_directories(drive.Host("backup")); }
    ~BackupRoom() override { win32::FailNextCalls(win32::FileService::Move, 0, win32::ErrorSuccess); }

    testing_support::TempDrive drive{'T'};
};

// An older backup that another program holds cannot step aside: its name is not free, and the
// answer says which entry is in the way and why, so that nothing arrives over it.
TEST_F(BackupRoom, AnOlderBackupThatIsHeldDoesNotStepAside)
{
    WriteFile(drive.Host("backup/cover.jpg"), "older cover");
    win32::FailNextCalls(win32::FileService::Move, 1000, win32::ErrorSharingViolation);

    const std::optional<EntryFailure> inTheWay = StepAside(u"T:\\backup\\cover.jpg");

    ASSERT_TRUE(inTheWay.has_value()) << "a move that failed freed no name";
    EXPECT_EQ(inTheWay->path, u"T:\\backup\\cover.jpg");
    EXPECT_EQ(inTheWay->error, win32::ErrorSharingViolation);
    EXPECT_EQ(ReadFile(drive.Host("backup/cover.jpg")), "older cover");
    EXPECT_FALSE(fs::exists(drive.Host("backup/cover_001.jpg")));
}

// A "Masks" that cannot be renamed whole (something in it is held a moment) goes entry by entry,
// into a folder that takes its bits as the rename would have carried them.
TEST_F(BackupRoom, AFolderMovedEntryByEntryKeepsItsReadOnlyAndHiddenBits)
{
    WriteFile(drive.Host("target/Masks/square.png"), "square mask");
    WriteFile(drive.Host("target/Masks/fine/star.png"), "star mask");
    ASSERT_TRUE(win32::SetFileAttributesW(u"T:\\target\\Masks", win32::faReadOnly | win32::faHidden));
    // Only the folder's own rename fails; its entries then move one by one.
    win32::FailNextCalls(win32::FileService::Move, 1, win32::ErrorSharingViolation);

    const std::optional<EntryFailure> failure = MoveIntoBackup(u"T:\\target\\Masks", u"T:\\backup\\Masks");

    EXPECT_FALSE(failure.has_value());
    EXPECT_FALSE(fs::exists(drive.Host("target/Masks")));
    EXPECT_EQ(ReadFile(drive.Host("backup/Masks/square.png")), "square mask");
    EXPECT_EQ(ReadFile(drive.Host("backup/Masks/fine/star.png")), "star mask");
    const win32::DWORD attributes = win32::GetFileAttributesW(u"T:\\backup\\Masks");
    EXPECT_NE(attributes & win32::faHidden, 0u);
    // Wine keeps no read-only bit on a folder.
    if (!testing_support::UnderWine()) {
        EXPECT_NE(attributes & win32::faReadOnly, 0u);
    }
}

}  // namespace
