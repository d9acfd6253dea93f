// TFileUtils' small operations: removal, attributes, free numbered names, copy or move, in-use and dates.
#include "U_FileUtils.h"

#include "Attributes.h"
#include "FileHolder.h"
#include "FileStamps.h"
#include "TempDrive.h"
#include "Wine.h"

#include "win32/FileAttributes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

namespace fs = std::filesystem;
using testing_support::BesideArchive;
using testing_support::ReadFile;
using testing_support::TempDrive;
using testing_support::WriteFile;

// `relative` on `drive` is read-only, by the attribute word the setup itself reads.
bool IsReadOnly(const TempDrive& drive, const std::string& relative)
{
    const win32::DWORD attributes = win32::GetFileAttributesW(drive.Windows(relative));
    // The failure value has every bit set, so without the first test a missing file would count as
    // read-only.
    return attributes != win32::InvalidFileAttributes && (attributes & win32::faReadOnly) != 0;
}

// A read-only file goes in one call because its bit is cleared first. A missing file and a folder
// both give false, so the result alone does not tell them apart.
TEST(RemoveFile, ClearsReadOnlyAndDeletesButNeverAFolder)
{
    TempDrive drive;
    WriteFile(drive.Host("ro.tar"));
    ASSERT_TRUE(win32::SetFileAttributesW(drive.Windows("ro.tar"), win32::faReadOnly));
    fs::create_directory(drive.Host("folder"));

    EXPECT_TRUE(TFileUtils::RemoveFile(drive.Windows("ro.tar")));
    EXPECT_FALSE(fs::exists(drive.Host("ro.tar")));
    EXPECT_FALSE(TFileUtils::RemoveFile(drive.Windows("missing.tar")));
    EXPECT_FALSE(TFileUtils::RemoveFile(drive.Windows("folder")));
    EXPECT_TRUE(fs::is_directory(drive.Host("folder")));
}

// The bit is cleared before the delete is tried and is not put back when that fails, so a false
// result can still leave a changed attribute behind.
TEST(RemoveFile, AReadOnlyFolderStaysButLosesTheBit)
{
    TAMBORELS_NOT_UNDER_WINE("keeps no read-only bit on a folder");
    TempDrive drive;
    fs::create_directory(drive.Host("folder"));
    ASSERT_TRUE(win32::SetFileAttributesW(drive.Windows("folder"), win32::faReadOnly));
    ASSERT_TRUE(IsReadOnly(drive, "folder"));

    EXPECT_FALSE(TFileUtils::RemoveFile(drive.Windows("folder")));
    EXPECT_TRUE(fs::is_directory(drive.Host("folder")));
    EXPECT_FALSE(IsReadOnly(drive, "folder")) << "the folder lost its read-only bit on the way";
}

TEST(DelAttributes, ClearsOnlyTheBitsAsked)
{
    TempDrive drive;
    WriteFile(drive.Host("f"));
    ASSERT_TRUE(win32::SetFileAttributesW(drive.Windows("f"), win32::faReadOnly | win32::faHidden));
    // The second argument is a mask of bits to clear; 1 is the read-only bit, so the hidden bit
    // has to survive.
    EXPECT_TRUE(TFileUtils::DelAttributes(drive.Windows("f"), 1));
    EXPECT_EQ(BesideArchive(win32::GetFileAttributesW(drive.Windows("f"))), win32::faHidden);
    EXPECT_FALSE(TFileUtils::DelAttributes(drive.Windows("missing"), 1));
}

TEST(UniqueFileName, CountsFromOneWithThreeDigitsAndNoLimit)
{
    TempDrive drive;
    EXPECT_EQ(TFileUtils::UniqueFileName(drive.Windows("pack.tar")), drive.Windows("pack.tar"));
    WriteFile(drive.Host("pack.tar"));
    WriteFile(drive.Host("pack_001.tar"));
    EXPECT_EQ(TFileUtils::UniqueFileName(drive.Windows("pack.tar")), drive.Windows("pack_002.tar"));
    WriteFile(drive.Host("notes"));
    EXPECT_EQ(TFileUtils::UniqueFileName(drive.Windows("notes")), drive.Windows("notes_001"));
    WriteFile(drive.Host("a.b.c"));
    EXPECT_EQ(TFileUtils::UniqueFileName(drive.Windows("a.b.c")), drive.Windows("a.b_001.c"));

    WriteFile(drive.Host("many/x.jpg"));
    // Fills every three-digit number, so the next name has to grow to four digits: three is the
    // least width, not a ceiling.
    for (int i = 1; i <= 999; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "many/x_%03d.jpg", i);
        WriteFile(drive.Host(name));
    }
    EXPECT_EQ(TFileUtils::UniqueFileName(drive.Windows("many\\x.jpg")), drive.Windows("many\\x_1000.jpg"));

    fs::create_directory(drive.Host("dir.tar"));
    EXPECT_EQ(TFileUtils::UniqueFileName(drive.Windows("dir.tar")), drive.Windows("dir.tar"))
        << "a folder of that name is no file";
}

// The last two arguments choose a move over a copy and a numbered name over a clash. The copy
// replaces "old" with "new", the plain move onto the same name is refused, and the numbered move
// ends up as pack_001.tar.
TEST(CopyOrMove, SingleFilesLoseTheReadOnlyBit)
{
    TempDrive drive;
    WriteFile(drive.Host("setup/pack.tar"), "new");
    ASSERT_TRUE(win32::SetFileAttributesW(drive.Windows("setup/pack.tar"), win32::faReadOnly));
    WriteFile(drive.Host("target/pack.tar"), "old");

    EXPECT_TRUE(TFileUtils::CopyOrMove(drive.Windows("setup\\pack.tar"), drive.Windows("target"), false, false));
    EXPECT_EQ(ReadFile(drive.Host("target/pack.tar")), "new");
    EXPECT_FALSE(IsReadOnly(drive, "target/pack.tar"));
    EXPECT_TRUE(IsReadOnly(drive, "setup/pack.tar")) << "the source keeps its bits";

    // The refused move has to leave the source in place, as the next call moves that same file.
    EXPECT_FALSE(TFileUtils::CopyOrMove(drive.Windows("setup\\pack.tar"), drive.Windows("target\\"), true, false))
        << "a move does not overwrite";
    EXPECT_TRUE(TFileUtils::CopyOrMove(drive.Windows("setup\\pack.tar"), drive.Windows("target\\"), true, true));
    EXPECT_EQ(ReadFile(drive.Host("target/pack_001.tar")), "new");
    EXPECT_FALSE(IsReadOnly(drive, "target/pack_001.tar"));
    EXPECT_FALSE(fs::exists(drive.Host("setup/pack.tar")));
}

// A moved folder keeps the read-only bit of its files, whereas a single file loses it. The target
// t_OLD does not exist beforehand and is created on the way.
TEST(CopyOrMove, FoldersAndPatternsGoThroughTheShellWhichChangesNoAttributes)
{
    TempDrive drive;
    WriteFile(drive.Host("t/Masks/m1.png"));
    ASSERT_TRUE(win32::SetFileAttributesW(drive.Windows("t/Masks/m1.png"), win32::faReadOnly));
    WriteFile(drive.Host("t/mx5300alfa/services/tamborels/a.jpg"));
    WriteFile(drive.Host("t/mx5300alfa/services/tamborels/designs/d.des"));

    EXPECT_TRUE(TFileUtils::CopyOrMove(drive.Windows("t\\Masks\\"), drive.Windows("t_OLD\\"), true, false));
    EXPECT_TRUE(IsReadOnly(drive, "t_OLD/Masks/m1.png"));
    EXPECT_FALSE(fs::exists(drive.Host("t/Masks")));

    // The pattern takes the folder's contents, sub-folders included, and puts them straight into
    // the target without the "tamborels" level.
    EXPECT_TRUE(TFileUtils::CopyOrMove(drive.Windows("t\\mx5300alfa\\services\\tamborels\\*.*"), drive.Windows("t\\"),
                                       true, false));
    EXPECT_TRUE(fs::exists(drive.Host("t/a.jpg")));
    EXPECT_TRUE(fs::exists(drive.Host("t/designs/d.des")));
}

TEST(CopyOrMove, AMissingSourceFailsQuietly)
{
    TempDrive drive;
    // Both streams are captured to show that a failure prints nothing. Each capture has to be
    // ended by its GetCaptured call, or later output would be swallowed.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(TFileUtils::CopyOrMove(drive.Windows("nothing"), drive.Windows("target"), false, false));
    EXPECT_FALSE(TFileUtils::CopyOrMove(drive.Windows("nothing\\*.*"), drive.Windows("target"), true, false));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// True means no more than that opening the file alone failed. A read-only file, a folder and a
// missing name give the same answer as a file someone holds, so callers cannot take true as proof
// that a file exists.
TEST(FileInUse, AnythingThatCannotBeOpenedAloneIsInUse)
{
    TempDrive drive;
    WriteFile(drive.Host("free.jpg"));
    WriteFile(drive.Host("held.jpg"));
    WriteFile(drive.Host("ro.jpg"));
    ASSERT_TRUE(win32::SetFileAttributesW(drive.Windows("ro.jpg"), win32::faReadOnly));
    fs::create_directory(drive.Host("folder"));
    testing_support::FileHolder holder(drive.Host("held.jpg"));

    EXPECT_FALSE(TFileUtils::FileInUse(drive.Windows("free.jpg")));
    EXPECT_TRUE(TFileUtils::FileInUse(drive.Windows("held.jpg")));
    EXPECT_TRUE(TFileUtils::FileInUse(drive.Windows("ro.jpg")));
    EXPECT_TRUE(TFileUtils::FileInUse(drive.Windows("folder")));
    EXPECT_TRUE(TFileUtils::FileInUse(drive.Windows("missing.jpg")));
    // Lets go before the end of the scope, so the same file can be seen to change from in use to
    // free.
    holder.Release();
    EXPECT_FALSE(TFileUtils::FileInUse(drive.Windows("held.jpg")));
}

// A file created now, last read ten days and last written twenty days into 1970.
class GetFileDate : public testing::Test {
protected:
    void SetUp() override
    {
        WriteFile(drive.Host("f"));
        // Both times are seconds since 1970, at 86,400 to the day: the access comes first, then
        // the write. Different days make it clear which date a kind returned.
        ASSERT_TRUE(testing_support::SetAccessAndWriteTimes(drive.Host("f"), 86400 * 10, 86400 * 20));
    }

    TDateTime DateOfKind(int kind) const
    {
        TDateTime date = 0;
        // A fatal assertion cannot be used in a function that returns a value, so a failure is
        // noted and the date goes back as 0.
        EXPECT_TRUE(TFileUtils::GetFileDate(drive.Windows("f"), kind, date)) << "kind " << kind;
        return date;
    }

    TempDrive drive;
};

TEST_F(GetFileDate, OnePicksTheLastWriteAndTwoTheLastAccess)
{
    // Day 10 minus day 20 gives -10. The tolerance of a millionth of a day is a little under a
    // tenth of a second.
    EXPECT_NEAR(DateOfKind(2) - DateOfKind(1), -10.0, 1e-6);
}

// The file is created now and its other times lie in 1970, so the creation date has to be the
// later one. Kind 7 stands for the numbers without a meaning of their own.
TEST_F(GetFileDate, ZeroAndEveryOtherKindPickTheCreation)
{
    TAMBORELS_NOT_UNDER_WINE("gives a file its last write time as its creation time");
    const TDateTime creation = DateOfKind(0);
    EXPECT_GT(creation, DateOfKind(1));
    EXPECT_EQ(DateOfKind(7), creation);
}

TEST_F(GetFileDate, AFailureLeavesTheDate)
{
    // Any value the call would not produce by itself will do: finding it again shows that the
    // output is left alone on failure.
    TDateTime date = 42;
    EXPECT_FALSE(TFileUtils::GetFileDate(drive.Windows("missing"), 0, date));
    EXPECT_EQ(date, 42);
}

}  // namespace
