// SplitText and SearchFiles: pieces, masks, flags, hidden entries, links and invalid masks.
#include "U_WFileListBox.h"
#include "ParamLabel.h"

#include "HostNames.h"
#include "Links.h"
#include "OpenHandles.h"
#include "TempDrive.h"
#include "Wine.h"

#include "vcl/Masks.h"
#include "win32/FaultSeam.h"
#include "win32/FileAttributes.h"
#include "win32/LastError.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace {

using testing_support::PrintTo;

namespace fs = std::filesystem;
using testing_support::TempDrive;
using testing_support::WriteFile;

// Keeps order and duplicates, for the tests where both matter.
std::vector<std::u16string> Items(const TTntStrings& list)
{
    std::vector<std::u16string> items;
    for (int i = 0; i < list.Count(); ++i) items.push_back(list[i]);
    return items;
}

// For searches whose order is not fixed. Duplicates fall together here, so a repeated file has to
// be caught through Count().
std::set<std::u16string> ItemSet(const TTntStrings& list)
{
    const auto items = Items(list);
    return {items.begin(), items.end()};
}

struct SplitCase {
    const char* label;
    std::u16string text, delimiter;
    std::vector<std::u16string> pieces;
};

class SplitTextCases : public testing::TestWithParam<SplitCase> {};

// The list starts with an item that is in none of the expected results, so a case passes only if
// SplitText clears the list first.
TEST_P(SplitTextCases, CutAtEveryWholeDelimiter)
{
    TTntStringList list;
    list.Add(u"old item");
    SplitText(GetParam().text, &list, GetParam().delimiter);
    EXPECT_EQ(Items(list), GetParam().pieces);
}

// The two ends differ: ";a" gives an empty first piece, but "a;" gives no empty last one. An empty
// delimiter leaves the text whole, and with ";;" a single ";" stays inside its piece.
INSTANTIATE_TEST_SUITE_P(
    Pieces, SplitTextCases,
    testing::Values(SplitCase{"twoMasks", u"*.jpg;*.tar", u";", {u"*.jpg", u"*.tar"}},
                    SplitCase{"adjacentDelimiters", u"a;;b", u";", {u"a", u"", u"b"}},
                    SplitCase{"leadingDelimiter", u";a", u";", {u"", u"a"}},
                    SplitCase{"trailingDelimiter", u"a;", u";", {u"a"}}, SplitCase{"emptyText", u"", u";", {}},
                    SplitCase{"emptyDelimiter", u"a;b", u"", {u"a;b"}},
                    SplitCase{"twoCharacterDelimiter", u"a;b;;c", u";;", {u"a;b", u"c"}}),
    testing_support::NamedByLabel());

TEST(SplitText, WithoutAListDoesNothing) { SplitText(u"a;b", nullptr, u";"); }

// Gives the searches a folder with matching files that are plain, hidden and system, a text file
// that should not match, and matching files in a plain and in a hidden sub-folder.
class SearchFilesTest : public testing::Test {
protected:
    void SetUp() override
    {
        WriteFile(drive.Host("setup/b.tar"));
        WriteFile(drive.Host("setup/A.TAR"));
        WriteFile(drive.Host("setup/readme.txt"));
        WriteFile(drive.Host("setup/.hidden.tar"));
        ASSERT_TRUE(win32::SetFileAttributesW(drive.Windows("setup/.hidden.tar"), win32::faHidden));
        WriteFile(drive.Host("setup/system.tar"));
        ASSERT_TRUE(win32::SetFileAttributesW(drive.Windows("setup/system.tar"), win32::faSysFile));
        WriteFile(drive.Host("setup/sub/c.tar"));
        WriteFile(drive.Host("setup/.hiddenSub/d.tar"));
        ASSERT_TRUE(win32::SetFileAttributesW(drive.Windows("setup/.hiddenSub"), win32::faHidden));
    }

    // Every file of the fixture, by full path, as a recursive search lists it.
    std::set<std::u16string> EveryFile() const
    {
        // readme.txt is left out, because the tests that use this set search for *.tar.
        return {drive.Windows("setup\\b.tar"),      drive.Windows("setup\\A.TAR"),
                drive.Windows("setup\\.hidden.tar"), drive.Windows("setup\\system.tar"),
                drive.Windows("setup\\sub\\c.tar"), drive.Windows("setup\\.hiddenSub\\d.tar")};
    }

    TempDrive drive;
};

TEST_F(SearchFilesTest, ListsMatchingFilesHiddenAndSystemIncluded)
{
    TTntStringList list;
    EXPECT_TRUE(SearchFiles(drive.Windows("setup"), &list, u"*.tar", sfNamesOnly));
    EXPECT_EQ(ItemSet(list), (std::set<std::u16string>{u"b.tar", u"A.TAR", u".hidden.tar", u"system.tar"}));

    // Without sfNamesOnly the items are full paths. The list still holds the four names from the
    // first search, so appending would give eight.
    EXPECT_TRUE(SearchFiles(drive.Windows("setup\\"), &list, u"*.tar", 0));
    EXPECT_EQ(list.Count(), 4) << "the list is cleared first";
    EXPECT_TRUE(ItemSet(list).count(drive.Windows("setup\\b.tar")));
}

TEST_F(SearchFilesTest, RecursesIntoHiddenFolders)
{
    TTntStringList list;
    EXPECT_TRUE(SearchFiles(drive.Windows("setup"), &list, u"*.tar", sfRecurse));
    EXPECT_EQ(ItemSet(list), EveryFile());

    // sfNamesOnly drops the sub-folder as well, so equal names from different folders could not be
    // told apart.
    EXPECT_TRUE(SearchFiles(drive.Windows("setup"), &list, u"c.tar", sfRecurse | sfNamesOnly));
    EXPECT_EQ(Items(list), std::vector<std::u16string>{u"c.tar"}) << "bare names from sub-folders too";
}

// A listing that stops short, in the folder or in any sub-folder, is no search: it says so, whichever
// entry it stops at, and a search of the folder to its end is one again.
TEST_F(SearchFilesTest, ThatStopsShortAtAnyEntryFails)
{
    TTntStringList list;
    for (int stopped = 0;; ++stopped) {
        ASSERT_LT(stopped, 100);
        win32::FailCallsAfter(win32::FileService::List, stopped, 1, win32::ErrorIoDevice);
        const bool searched = SearchFiles(drive.Windows("setup"), &list, u"*.tar", sfRecurse);
        const bool met = win32::PlantedFailuresLeft(win32::FileService::List) == 0;
        win32::FailNextCalls(win32::FileService::List, 0, win32::ErrorSuccess);
        if (!met) {
            EXPECT_TRUE(searched);
            EXPECT_EQ(ItemSet(list), EveryFile());
            return;
        }
        EXPECT_FALSE(searched) << "the listing after " << stopped << " entries stopped";
    }
}

// One link leads out of the tree and the other back to its top. Following the first would add
// outside.tar, and following the second would list the same files again under longer paths.
TEST_F(SearchFilesTest, NeverRecursesThroughLinks)
{
    TAMBORELS_NEEDS_LINKS();
    WriteFile(drive.Host("elsewhere/outside.tar"));
    testing_support::MakeFolderLink(drive.Host("elsewhere"), drive.Host("setup/link"));
    testing_support::MakeFolderLink(drive.Host("setup"), drive.Host("setup/sub/loop"));
    TTntStringList list;
    EXPECT_TRUE(SearchFiles(drive.Windows("setup"), &list, u"*.tar", sfRecurse));
    EXPECT_EQ(ItemSet(list), EveryFile());
}

TEST_F(SearchFilesTest, EachFileOnceWhateverTheMasks)
{
    TTntStringList list;
    // b.tar fits all three masks and still has to appear once; the count is used because a set
    // would hide a repeat.
    EXPECT_TRUE(SearchFiles(drive.Windows("setup"), &list, u"*.tar;*.TAR;b*", sfNamesOnly));
    EXPECT_EQ(list.Count(), 4);
    EXPECT_TRUE(SearchFiles(drive.Windows("setup"), &list, u"", sfNamesOnly));
    EXPECT_EQ(list.Count(), 0) << "an empty mask text holds no mask";
}

// The result tells whether the folder could be searched, not whether anything was found: an empty
// folder gives true with no items. A missing one gives false, and the stale item is cleared even
// so.
TEST_F(SearchFilesTest, FailsForAMissingFolderOrNoList)
{
    TTntStringList list;
    list.Add(u"stale");
    EXPECT_FALSE(SearchFiles(drive.Windows("missing"), &list, u"*.tar", 0));
    EXPECT_EQ(list.Count(), 0);
    EXPECT_FALSE(SearchFiles(drive.Windows("setup"), nullptr, u"*.tar", 0));
    fs::create_directory(drive.Host("empty"));
    EXPECT_TRUE(SearchFiles(drive.Windows("empty"), &list, u"*.tar", 0));
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(SearchFilesTest, NamesOutsideTheCodePageStillMatchByTheirExtension)
{
    TAMBORELS_NOT_UNDER_WINE("makes no file whose name holds a lone surrogate");
    WriteFile(drive.Root() / "odd" / testing_support::NameOutsideTheCodePage());
    WriteFile(drive.Root() / "odd" / fs::path(u"\u65E5.tar"));
    TTntStringList list;
    EXPECT_TRUE(SearchFiles(drive.Windows("odd"), &list, u"*.tar", sfNamesOnly));
    // Both names have to match by their extension although neither can be written in the code
    // page.
    EXPECT_EQ(list.Count(), 2);
}

// The valid mask in front of the bad one does not save the call. The handle count has to be the
// same before and after a failed search, so a search left open by the exception would show up.
TEST_F(SearchFilesTest, AnInvalidMaskRaisesAfterTheSearchIsClosed)
{
    TTntStringList list;
    const auto search = [&] {
        EXPECT_THROW(SearchFiles(drive.Windows("setup"), &list, u"*.tar;[", sfRecurse), EMaskException);
    };
    // Counted from the second search on: mingw-w64's runtime keeps two handles made for the process's first
    // exception.
    search();
    const int before = testing_support::OpenHandleCount();
    search();
    EXPECT_EQ(testing_support::OpenHandleCount(), before);
}

}  // namespace

namespace {

TEST(SearchFilesLarge, AFolderOfAHundredThousandFilesIsSearchedWhole)
{
    TAMBORELS_NOT_UNDER_WINE("reads the whole folder for each file it creates: the 100,000 would take half an hour");
    TempDrive drive;
    fs::create_directory(drive.Host("big"));
    for (int i = 0; i < 100000; ++i) {
        // Even numbers become .jpg and odd ones .png, so exactly half of the 100,000 files match.
        // The stream closes at the end of each pass, which keeps the number of open files at one.
        std::ofstream file(drive.Host("big/f" + std::to_string(i) + (i % 2 == 0 ? ".jpg" : ".png")));
        ASSERT_TRUE(file.is_open());
    }
    TTntStringList list;
    EXPECT_TRUE(SearchFiles(drive.Windows("big"), &list, u"*.jpg", sfNamesOnly | sfRecurse));
    EXPECT_EQ(list.Count(), 50000);
}

}  // namespace
