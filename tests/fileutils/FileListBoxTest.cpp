// TWFileListBox's refill rules and listings, and ListFilesByMask through a hidden box.
#include "U_FileUtils.h"
#include "U_WFileListBox.h"

#include "TempDrive.h"

#include "vcl/Controls.h"
#include "vcl/Masks.h"
#include "win32/FileAttributes.h"

#include <gtest/gtest.h>

#include <set>

namespace {

namespace fs = std::filesystem;
using testing_support::TempDrive;
using testing_support::WriteFile;

// A set makes the comparison independent of listing order, but it also hides duplicates, so tests
// that care check Count() too.
std::set<std::u16string> ItemSet(const TTntStrings& list)
{
    std::set<std::u16string> items;
    for (int i = 0; i < list.Count(); ++i) items.insert(list[i]);
    return items;
}

// Sets up names that differ in case, a file called "tar" without an extension, and one plain, one
// hidden and one system folder, so that masks and the folder listing each have something to leave
// out.
class FileListBox : public testing::Test {
protected:
    void SetUp() override
    {
        WriteFile(drive.Host("setup/pack1.tar"));
        WriteFile(drive.Host("setup/PACK2.TAR"));
        WriteFile(drive.Host("setup/readme.txt"));
        WriteFile(drive.Host("setup/bin/tar"));
        fs::create_directory(drive.Host("setup/.hiddenFolder"));
        ASSERT_TRUE(win32::SetFileAttributesW(drive.Windows("setup/.hiddenFolder"), win32::faHidden));
        fs::create_directory(drive.Host("setup/systemFolder"));
        ASSERT_TRUE(win32::SetFileAttributesW(drive.Windows("setup/systemFolder"), win32::faSysFile));
    }
    TempDrive drive;
    // Owner and parent of the boxes. Boxes made in a test body are destroyed before it.
    TWinControl window{nullptr};
};

TEST_F(FileListBox, MaskRefillsOnlyWhenItChangesAndDirectoryAlways)
{
    TWFileListBox box(&window);
    box.SetDirectory(drive.Windows("setup"));
    EXPECT_EQ(box.Directory(), drive.Windows("setup\\"));
    EXPECT_EQ(box.Items().Count(), 0) << "an empty mask lists nothing";

    box.SetMask(u"*.tar");
    EXPECT_EQ(ItemSet(box.Items()), (std::set<std::u16string>{u"pack1.tar", u"PACK2.TAR"}));

    WriteFile(drive.Host("setup/pack3.tar"));
    box.SetMask(u"*.tar");
    EXPECT_EQ(box.Items().Count(), 2) << "the same mask does not refill";
    // The new mask is compared by exact text while matching ignores case, so this refill finds
    // pack3.tar, which the stale list of two lacked.
    box.SetMask(u"*.TAR");
    EXPECT_EQ(box.Items().Count(), 3) << "a mask that differs only in case does";
    fs::remove(drive.Host("setup/pack3.tar"));
    box.SetDirectory(box.Directory());
    EXPECT_EQ(box.Items().Count(), 2) << "setting the same folder refills";

    // The closing backslash is added to an empty folder too, which leaves the backslash alone.
    box.SetDirectory(u"");
    EXPECT_EQ(box.Directory(), u"\\");
}

// No mask is set, yet "bin" is listed: the empty mask that hides files does not hide folders. The
// hidden and system folders are left out.
TEST_F(FileListBox, FoldersOnlyListsPlainFoldersWithoutDotEntries)
{
    TWFileListBox box(&window);
    box.FoldersOnly = true;
    box.SetDirectory(drive.Windows("setup"));
    EXPECT_EQ(ItemSet(box.Items()), (std::set<std::u16string>{u"bin"}));
}

// The hidden box is registered with the window while it works, so both counts have to be back at
// zero once the names are returned.
TEST_F(FileListBox, ListFilesByMaskReturnsBareNamesAndFreesItsBox)
{
    const auto names = TFileUtils::ListFilesByMask(drive.Windows("setup"), u"*.tar", &window);
    EXPECT_EQ(ItemSet(*names), (std::set<std::u16string>{u"pack1.tar", u"PACK2.TAR"}));
    EXPECT_EQ(window.ComponentCount(), 0);
    EXPECT_EQ(window.ControlCount(), 0);

    EXPECT_EQ(TFileUtils::ListFilesByMask(drive.Windows("setup"), u"", &window)->Count(), 0);
    EXPECT_EQ(TFileUtils::ListFilesByMask(drive.Windows("missing"), u"*.tar", &window)->Count(), 0);
}

TEST_F(FileListBox, AnInvalidMaskLeavesAfterTheBoxIsFreed)
{
    // The first mask is valid and the second is not. The exception has to pass through the call
    // without leaving the box behind in the window.
    EXPECT_THROW(TFileUtils::ListFilesByMask(drive.Windows("setup"), u"*.txt;[", &window), EMaskException);
    EXPECT_EQ(window.ComponentCount(), 0) << "the box left its owner";
    EXPECT_EQ(window.ControlCount(), 0) << "and its parent";
}

}  // namespace
