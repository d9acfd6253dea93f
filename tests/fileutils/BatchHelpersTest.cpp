// CollectFiles, MoveListedFiles and ClearFileAttributes on small real trees.
#include "U_Functions.h"

#include "Links.h"
#include "TempDrive.h"

#include "win32/FileAttributes.h"

#include <gtest/gtest.h>

#include <set>

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::TempDrive;
using testing_support::WriteFile;

// Runs the three batch helpers on files of a temporary drive and checks both their results and
// what is on the disk afterwards. The collecting tests share one tree with plain, hidden and
// system entries; the moving tests build their own source and target folders. ItemSet turns a list
// into a set so that the order of a folder listing does not matter; it also merges duplicates,
// which is why the counts are checked separately. The returned numbers need care: they may be a
// list's length or the number of replacements tried, not of successes.
std::set<std::u16string> ItemSet(const TTntStringList& list)
{
    std::set<std::u16string> items;
    for (int i = 0; i < list.Count(); ++i) items.insert(list[i]);
    return items;
}

class CollectFilesTest : public testing::Test {
protected:
    // Attributes are set after the writing, as they need an existing entry. Of the five files
    // directly in t, only a.jpg, B.JPG and c.png are plain; h.jpg is plain itself but lies in a
    // hidden folder. A failed ASSERT here keeps the test body from running.
    void SetUp() override
    {
        WriteFile(drive.Host("t/a.jpg"));
        WriteFile(drive.Host("t/B.JPG"));
        WriteFile(drive.Host("t/c.png"));
        WriteFile(drive.Host("t/.hidden.jpg"));
        ASSERT_TRUE(win32::SetFileAttributesW(drive.Windows("t/.hidden.jpg"), win32::faHidden));
        WriteFile(drive.Host("t/sys.jpg"));
        ASSERT_TRUE(win32::SetFileAttributesW(drive.Windows("t/sys.jpg"), win32::faSysFile));
        WriteFile(drive.Host("t/designs/d.jpg"));
        WriteFile(drive.Host("t/.hiddenSub/h.jpg"));
        ASSERT_TRUE(win32::SetFileAttributesW(drive.Windows("t/.hiddenSub"), win32::faHidden));
    }
    TempDrive drive;
};

// The mask ignores case, so B.JPG matches, while the hidden and the system file are left out. With
// the last flag off, entries carry their full path.
TEST_F(CollectFilesTest, ListsPlainFilesDirectlyInTheFolder)
{
    TTntStringList list;
    EXPECT_EQ(CollectFiles(drive.Windows("t"), &list, u"*.jpg", false, false, false), 2);
    EXPECT_EQ(ItemSet(list), (std::set<std::u16string>{drive.Windows("t\\a.jpg"), drive.Windows("t\\B.JPG")}));
    // The same two files are added again without a check for duplicates, 2 + 2 = 4, and the final
    // backslash makes no difference.
    EXPECT_EQ(CollectFiles(drive.Windows("t\\"), &list, u"*.jpg", false, false, false), 4)
        << "a second call appends, and counts the whole list";
}

// With the last flag on, files directly in the folder are listed by bare name, but those from
// sub-folders keep the full path, without which their place would be lost. The hidden sub-folder
// is not entered, so h.jpg is missing from the count of 3.
TEST_F(CollectFilesTest, RecursesIntoPlainSubFoldersOnlyByFullPath)
{
    TTntStringList list;
    EXPECT_EQ(CollectFiles(drive.Windows("t"), &list, u"*.jpg", true, false, true), 3);
    EXPECT_EQ(ItemSet(list), (std::set<std::u16string>{u"a.jpg", u"B.JPG", drive.Windows("t\\designs\\d.jpg")}));
}

TEST_F(CollectFilesTest, NeverRecursesThroughLinks)
{
    TAMBORELS_NEEDS_LINKS();
    WriteFile(drive.Host("outside/o.jpg"));
    testing_support::MakeFolderLink(drive.Host("outside"), drive.Host("t/link"));
    // This link points back at an ancestor, so following it would recurse without end; following
    // the other would add o.jpg and make the count 4.
    testing_support::MakeFolderLink(drive.Host("t"), drive.Host("t/designs/loop"));
    TTntStringList list;
    EXPECT_EQ(CollectFiles(drive.Windows("t"), &list, u"*.jpg", true, false, true), 3);
    EXPECT_EQ(ItemSet(list), (std::set<std::u16string>{u"a.jpg", u"B.JPG", drive.Windows("t\\designs\\d.jpg")}));
}

// In this mode nothing is added. A match returns 1 and no match returns the list's present length,
// so with one entry already listed the two cannot be told apart; callers need an empty list for a
// clear answer.
TEST_F(CollectFilesTest, StopAtFirstOnlyTellsWhetherAFileMatches)
{
    TTntStringList list;
    list.Add(u"kept");
    EXPECT_EQ(CollectFiles(drive.Windows("t"), &list, u"*.png", false, true, false), 1);
    EXPECT_EQ(CollectFiles(drive.Windows("t\\designs"), &list, u"d.*", true, true, false), 1);
    EXPECT_EQ(CollectFiles(drive.Windows("t"), &list, u"d.jpg", true, true, false), 1) << "found in a sub-folder";
    EXPECT_EQ(CollectFiles(drive.Windows("t"), &list, u"*.gif", true, true, false), 1) << "no match: the list's count";
    // A missing folder gives 0 here even though the list holds an entry, unlike the plain listing
    // mode, which returns the list's length for it.
    EXPECT_EQ(CollectFiles(drive.Windows("missing"), &list, u"*.gif", true, true, false), 0);
    EXPECT_EQ(list.Count(), 1);

    // On an empty list, found and not found differ in the result alone.
    TTntStringList empty;
    EXPECT_EQ(CollectFiles(drive.Windows("t"), &empty, u"d.jpg", true, true, false), 1);
    EXPECT_EQ(CollectFiles(drive.Windows("t"), &empty, u"*.gif", true, true, false), 0);
    EXPECT_EQ(empty.Count(), 0);
}

TEST_F(CollectFilesTest, AMissingFolderAddsNothingAndASemicolonIsNoSeparator)
{
    TTntStringList list;
    list.Add(u"kept");
    EXPECT_EQ(CollectFiles(drive.Windows("missing"), &list, u"*.jpg", false, false, false), 1);
    // The whole text is one mask, which no file matches. Split at the semicolon it would add
    // a.jpg, B.JPG and c.png and return 4.
    EXPECT_EQ(CollectFiles(drive.Windows("t"), &list, u"*.jpg;*.png", false, false, false), 1);
}

TEST(ClearFileAttributes, ClearsTheGivenBitsOfExistingFilesOnly)
{
    TempDrive drive;
    WriteFile(drive.Host("f"));
    ASSERT_TRUE(win32::SetFileAttributesW(drive.Windows("f"), win32::faReadOnly | win32::faArchive));
    EXPECT_TRUE(ClearFileAttributes(drive.Windows("f"), win32::faReadOnly));
    // The exact comparison shows that the archive bit survived and no other bit was added.
    EXPECT_EQ(win32::GetFileAttributesW(drive.Windows("f")), win32::faArchive);
    EXPECT_FALSE(ClearFileAttributes(drive.Windows("missing"), win32::faReadOnly));
}

class MoveListedFilesTest : public testing::Test {
protected:
    TempDrive drive;
};

// Each target path is the entry's path relative to the source folder, appended to the target
// folder; missing folders are made on the way. The result counts entries that needed the replace
// steps, so four successful moves return 0.
TEST_F(MoveListedFilesTest, KeepsEachFileAtItsPlaceRelativeToTheFolders)
{
    WriteFile(drive.Host("src/a.jpg"), "a");
    WriteFile(drive.Host("src/sub/b.jpg"), "b");
    WriteFile(drive.Host("beside/c.jpg"), "c");
    WriteFile(drive.Host("src/bare.jpg"), "bare");
    TTntStringList list;
    list.Add(drive.Windows("src\\a.jpg"));
    list.Add(u"t" + drive.Windows("src\\sub\\b.jpg").substr(1));  // drives compare without regard to case
    // Relative to src this is ..\beside\c.jpg, which appended to out\deep gives out\beside\c.jpg,
    // outside the target folder proper.
    list.Add(drive.Windows("beside\\c.jpg"));
    // A name without a folder is taken to lie in the source folder.
    list.Add(u"bare.jpg");

    EXPECT_EQ(MoveListedFiles(drive.Windows("src"), drive.Windows("out\\deep"), &list, true), 0)
        << "every first move succeeded";
    EXPECT_EQ(ReadFile(drive.Host("out/deep/a.jpg")), "a");
    EXPECT_EQ(ReadFile(drive.Host("out/deep/sub/b.jpg")), "b");
    EXPECT_EQ(ReadFile(drive.Host("out/beside/c.jpg")), "c") << "reached through a step up";
    EXPECT_EQ(ReadFile(drive.Host("out/deep/bare.jpg")), "bare");
    EXPECT_FALSE(fs::exists(drive.Host("src/a.jpg")));
}

// With the flag off, an existing target stops the move and both files stay as they were. With it
// on, the entry goes through the replace steps, which overcome the read-only attribute, and counts
// as 1. The first call leaves the list intact, so the second can use it again.
TEST_F(MoveListedFilesTest, ReplacesAReadOnlyTargetOnlyWhenAsked)
{
    WriteFile(drive.Host("t/a.jpg"), "new");
    WriteFile(drive.Host("t_OLD/a.jpg"), "old");
    ASSERT_TRUE(win32::SetFileAttributesW(drive.Windows("t_OLD/a.jpg"), win32::faReadOnly));
    TTntStringList list;
    list.Add(drive.Windows("t\\a.jpg"));

    EXPECT_EQ(MoveListedFiles(drive.Windows("t"), drive.Windows("t_OLD"), &list, false), 0);
    EXPECT_EQ(ReadFile(drive.Host("t/a.jpg")), "new");
    EXPECT_EQ(ReadFile(drive.Host("t_OLD/a.jpg")), "old");

    EXPECT_EQ(MoveListedFiles(drive.Windows("t\\"), drive.Windows("t_OLD\\"), &list, true), 1);
    EXPECT_FALSE(fs::exists(drive.Host("t/a.jpg")));
    EXPECT_EQ(ReadFile(drive.Host("t_OLD/a.jpg")), "new");
}

// Two ways for a replacement to fail: the source is gone, or the target is a folder. The result is
// 2 although nothing was moved, so it must not be read as a count of moved files.
TEST_F(MoveListedFilesTest, AFailedReplacementKeepsTheOldTarget)
{
    WriteFile(drive.Host("t_OLD/gone.jpg"), "old");
    fs::create_directories(drive.Host("t_OLD/folder.jpg"));
    // Content in the folder makes a loss visible, and keeps a plain removal of the folder from
    // succeeding.
    WriteFile(drive.Host("t_OLD/folder.jpg/inside"), "kept");
    TTntStringList list;
    list.Add(drive.Windows("t\\gone.jpg"));  // listed, but no longer there
    list.Add(drive.Windows("t\\folder.jpg"));
    WriteFile(drive.Host("t/folder.jpg"), "file");

    EXPECT_EQ(MoveListedFiles(drive.Windows("t"), drive.Windows("t_OLD"), &list, true), 2)
        << "both went through the replace steps";
    EXPECT_EQ(ReadFile(drive.Host("t_OLD/gone.jpg")), "old");
    EXPECT_EQ(ReadFile(drive.Host("t_OLD/folder.jpg/inside")), "kept");
    EXPECT_EQ(ReadFile(drive.Host("t/folder.jpg")), "file");
}

TEST_F(MoveListedFilesTest, StopsAtAFolderThatCannotBeMadeAndCreatesNothingForAnEmptyList)
{
    TTntStringList list;
    // Target folders are made only when an entry needs them, so an empty list leaves no empty
    // folder behind.
    EXPECT_EQ(MoveListedFiles(drive.Windows("t"), drive.Windows("never"), &list, true), 0);
    EXPECT_FALSE(fs::exists(drive.Host("never")));

    WriteFile(drive.Host("t/sub/a.jpg"));
    WriteFile(drive.Host("t/b.jpg"));
    // The first entry needs the folder blocked\sub, whose name a file already takes. The second
    // would fit straight into blocked, which exists, so its staying in t shows that the loop ended
    // at the failure. The result is 0 here as well, the same as for complete success.
    WriteFile(drive.Host("blocked/sub"), "a file where a folder must go");
    list.Add(drive.Windows("t\\sub\\a.jpg"));
    list.Add(drive.Windows("t\\b.jpg"));
    EXPECT_EQ(MoveListedFiles(drive.Windows("t"), drive.Windows("blocked"), &list, true), 0);
    EXPECT_TRUE(fs::exists(drive.Host("t/sub/a.jpg")));
    EXPECT_TRUE(fs::exists(drive.Host("t/b.jpg"))) << "the entries after the failure stay too";
}

}  // namespace
