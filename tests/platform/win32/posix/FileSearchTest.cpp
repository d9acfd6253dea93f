// Folder searches on Linux hosts: names no Windows name can hold come back, and no descriptor is held between calls.
#include "win32/FileSearch.h"

#include "TempDrive.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <set>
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
