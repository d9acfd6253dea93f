// Folder searches on Linux hosts: names Windows cannot hold come back, case twins and stray bytes in one order, no descriptor held.
#include "win32/FileSearch.h"

#include "TempDrive.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace win32;
using testing_support::TempDrive;
using testing_support::WriteFile;

std::set<std::u16string> SearchNames(const std::u16string& pattern, DWORD mask)
{
    std::set<std::u16string> names;
    FindHandle handle;
    TSearchRec entry;
    for (bool found = FindFirst(pattern, mask, handle, entry); found; found = FindNext(handle, entry)) {
        names.insert(entry.Name);
    }
    return names;
}

TEST(HostFileSearch, NamesTheHostCannotShowInWindowsFormStillComeBack)
{
    TempDrive drive;
    WriteFile(drive.Host("odd/a:b?.jpg"));
    WriteFile(drive.Host("odd/caf\xE9.jpg"));
    const auto names = SearchNames(drive.Windows("odd\\*.jpg"), faArchive);
    EXPECT_EQ(names, (std::set<std::u16string>{u"a\uF03Ab\uF03F.jpg", u"caf\xDCE9.jpg"}));
    for (const auto& name : names) {
        FindHandle handle;
        TSearchRec entry;
        EXPECT_TRUE(FindFirst(drive.Windows("odd\\") + name, faArchive, handle, entry));
    }
}

// Names NTFS cannot hold side by side, as a Linux folder can, in the order a search gives them: case
// twins upper case first ("A" before "a", "É" before "é", fullwidth "Ａ" before "ａ"), a byte that is
// not UTF-8 as its stand-in U+DC80 + byte (the E9 of "\xE9x" after U+D7FF, before U+FF21). Raw bytes
// would put "_" before "a" and "\xE9x" before U+D7FF.
struct HostName {
    std::string bytes;
    std::u16string windows;
};
const std::vector<HostName> TwinsAndStrayBytesInListingOrder{
    {"A", u"A"},
    {"a", u"a"},
    {"_", u"_"},
    {"\xC3\x89", u"\u00C9"},
    {"\xC3\xA9", u"\u00E9"},
    {"\xED\x9F\xBF", u"\uD7FF"},
    {"\xE9x", u"\xDCE9x"},
    {"\xEF\xBC\xA1", u"\uFF21"},
    {"\xEF\xBD\x81", u"\uFF41"},
};

TEST(HostFileSearch, CaseTwinsAndStrayBytesListInOneOrderWhateverOrderTheyWereMadeIn)
{
    TempDrive drive;
    std::vector<std::u16string> expected;
    for (const HostName& name : TwinsAndStrayBytesInListingOrder) expected.push_back(name.windows);
    std::vector<HostName> reversed = TwinsAndStrayBytesInListingOrder;
    std::reverse(reversed.begin(), reversed.end());
    // Made in both orders: one of them is not the order of a file system that lists by creation,
    // newest first or last.
    for (const auto& [folder, names] :
         {std::pair{"sorted", TwinsAndStrayBytesInListingOrder}, std::pair{"reversed", reversed}}) {
        for (const HostName& name : names) WriteFile(drive.Host(std::string(folder) + "/" + name.bytes));
        std::vector<std::u16string> listed;
        FindHandle handle;
        TSearchRec entry;
        for (bool found = FindFirst(drive.Windows(folder) + u"\\*", faAnyFile, handle, entry); found;
             found = FindNext(handle, entry)) {
            if (entry.Name != u"." && entry.Name != u"..") listed.push_back(entry.Name);
        }
        EXPECT_EQ(listed, expected) << folder;
    }
}

TEST(HostFileSearch, ADotNameIsHidden)
{
    TempDrive drive;
    WriteFile(drive.Host("f/.secret.jpg"));
    WriteFile(drive.Host("f/plain.jpg"));
    EXPECT_EQ(SearchNames(drive.Windows("f\\*.jpg"), faArchive), (std::set<std::u16string>{u"plain.jpg"}));
    EXPECT_EQ(SearchNames(drive.Windows("f\\*.jpg"), faHidden), (std::set<std::u16string>{u"plain.jpg", u".secret.jpg"}));
}

TEST(HostFileSearch, HoldsNoDescriptorBetweenCalls)
{
    TempDrive drive;
    WriteFile(drive.Host("f/x"));
    rlimit previous {};
    ::getrlimit(RLIMIT_NOFILE, &previous);
    rlimit tight = previous;
    tight.rlim_cur = 64;
    ::setrlimit(RLIMIT_NOFILE, &tight);
    std::vector<FindHandle> open(200);
    int found = 0;
    for (auto& handle : open) {
        TSearchRec entry;
        found += FindFirst(drive.Windows("f\\*.*"), faAnyFile, handle, entry) ? 1 : 0;
    }
    ::setrlimit(RLIMIT_NOFILE, &previous);
    EXPECT_EQ(found, 200);
}

}  // namespace
