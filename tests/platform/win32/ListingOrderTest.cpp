// The order of a folder search: "." and "..", then the names by their upper case as ordinal UTF-16, however made.
#include "win32/FileAttributes.h"
#include "win32/FileSearch.h"
#include "ParamLabel.h"

#include "TempDrive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace win32;
using testing_support::PrintTo;
using testing_support::TempDrive;
using testing_support::WriteFile;

// Characters with the upper case NTFS compares them by. The pairs that tell upper-case order from
// the raw units': "_" after "Z" but before "a"; "é" (E9) after "_" only as "É" (C9) is; "ÿ" (FF) before
// "ā" (101) but "Ÿ" (178) after "Ā" (100); "ß" has no simple upper case and stays at DF.
struct Letter {
    char16_t own;
    char16_t upper;
};
constexpr Letter Letters[] = {
    {u'0', u'0'},         {u'9', u'9'},         {u'A', u'A'},         {u'b', u'B'},
    {u'Y', u'Y'},         {u'z', u'Z'},         {u'_', u'_'},         {u'\u00E9', u'\u00C9'},
    {u'\u00D6', u'\u00D6'}, {u'\u00DF', u'\u00DF'}, {u'\u00FF', u'\u0178'}, {u'\u0101', u'\u0100'},
};

char16_t UpperOf(char16_t own)
{
    return std::find_if(std::begin(Letters), std::end(Letters), [&](const Letter& l) { return l.own == own; })->upper;
}

std::u16string UpperOf(const std::u16string& name)
{
    std::u16string upper;
    for (const char16_t c : name) upper += UpperOf(c);
    return upper;
}

// Every letter alone and every two of them: no two alike in upper case, so that Windows holds them
// all in one folder. Sorted by their upper case, units compared unsigned, a name before its longer ones.
std::vector<std::u16string> NamesInListingOrder()
{
    std::vector<std::u16string> names;
    for (const Letter& first : Letters) {
        names.push_back(std::u16string(1, first.own));
        for (const Letter& second : Letters) names.push_back(std::u16string{first.own, second.own});
    }
    std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return UpperOf(a) < UpperOf(b); });
    return names;
}

// Every other name is a folder, so that folder searches show their order too.
bool IsFolder(std::size_t indexInListingOrder) { return indexInListingOrder % 2 == 1; }

struct CreationOrderCase {
    const char* label;
    // The listing order's indexes in the order the entries are made.
    std::vector<std::size_t> (*order)(std::size_t count);
};

std::vector<std::size_t> Indexes(std::size_t count)
{
    std::vector<std::size_t> indexes(count);
    for (std::size_t i = 0; i < count; ++i) indexes[i] = i;
    return indexes;
}

// A file system that lists by creation lists these sorted, one that lists newest first those
// reversed: each of them, and a hashing one, lists one of the three in another order than NTFS.
const CreationOrderCase CreationOrders[] = {
    {"sorted", Indexes},
    {"reversed",
     [](std::size_t count) {
         auto indexes = Indexes(count);
         std::reverse(indexes.begin(), indexes.end());
         return indexes;
     }},
    {"scrambled",
     [](std::size_t count) {
         auto indexes = Indexes(count);
         std::shuffle(indexes.begin(), indexes.end(), std::mt19937(20261218));
         return indexes;
     }},
};

using Start = bool (*)(const WideString&, DWORD, FindHandle&, TSearchRec&);

std::vector<TSearchRec> Search(const std::u16string& pattern, Start start)
{
    std::vector<TSearchRec> entries;
    FindHandle handle;
    TSearchRec entry;
    for (bool found = start(pattern, faAnyFile, handle, entry); found; found = FindNext(handle, entry)) {
        entries.push_back(entry);
    }
    return entries;
}

std::vector<std::u16string> NamesOf(const std::vector<TSearchRec>& entries, bool foldersOnly)
{
    std::vector<std::u16string> names;
    for (const TSearchRec& entry : entries) {
        if (!foldersOnly || (entry.Attr & faDirectory) != 0) names.push_back(entry.Name);
    }
    return names;
}

class ListingOrder : public testing::TestWithParam<CreationOrderCase> {
protected:
    ListingOrder()
    {
        for (const std::size_t i : GetParam().order(names.size())) {
            const fs::path path = drive.Host("made") / fs::path(names[i]);
            if (IsFolder(i)) {
                fs::create_directories(path);
            } else {
                WriteFile(path);
            }
        }
    }

    const std::vector<std::u16string> names = NamesInListingOrder();
    const TempDrive drive;
};

TEST_P(ListingOrder, NamesComeByTheirUpperCaseAfterTheDotEntries)
{
    std::vector<std::u16string> expected{u".", u".."};
    expected.insert(expected.end(), names.begin(), names.end());
    EXPECT_EQ(NamesOf(Search(drive.Windows("made\\*"), FindFirst), false), expected);
}

TEST_P(ListingOrder, FoldersComeInTheSameOrder)
{
    std::vector<std::u16string> expected{u".", u".."};
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (IsFolder(i)) expected.push_back(names[i]);
    }
    EXPECT_EQ(NamesOf(Search(drive.Windows("made\\*"), FindFirstFolders), true), expected);
}

INSTANTIATE_TEST_SUITE_P(CreationOrders, ListingOrder, testing::ValuesIn(CreationOrders),
                         testing_support::NamedByLabel());

}  // namespace
