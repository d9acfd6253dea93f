// Free file entries on Linux hosts: the inodes of a small tmpfs of the test's own, counted down to the last one,
// and file systems that count none.
#include "win32/DiskSpace.h"
#include "win32/LastError.h"

#include "ParamLabel.h"
#include "TempDrive.h"
#include "posix/OwnFileSystem.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace win32;
using testing_support::TempDrive;

// What GetFreeFileEntries tells of `folder`, as text: "none", the number, or "failed <error>".
std::string EntriesText(const WideString& folder)
{
    std::optional<std::uint64_t> entries;
    if (!GetFreeFileEntries(folder, entries)) return "failed " + std::to_string(GetLastError());
    return entries ? std::to_string(*entries) : std::string("none");
}

// Makes the entry `path`, a file for an even `index` and a folder for an odd one: both take an inode.
bool MakeEntry(const fs::path& path, int index)
{
    if (index % 2 == 1) return ::mkdir(path.c_str(), 0700) == 0;
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (file < 0) return false;
    ::close(file);
    return true;
}

// The count is the room that is left: as many entries as it tells can be made, each one
// counting it down, and the next one is refused by the file system; a removed one gives its entry back.
TEST(FreeFileEntriesOnLinux, CountDownToTheLastInodeOfAFileSystemThatCountsThem)
{
    const TempDrive drive;
    fs::create_directory(drive.Host("small"));
    const auto told = testing_support::InOwnFileSystem(drive.Host("small"), "tmpfs", 0, "size=1m,nr_inodes=8", [&] {
        std::optional<std::uint64_t> entries;
        if (!GetFreeFileEntries(drive.Windows("small"), entries)) return "failed " + std::to_string(GetLastError());
        if (!entries || *entries == 0 || *entries > 8) return "first count " + EntriesText(drive.Windows("small"));
        const auto first = static_cast<int>(*entries);
        std::string story;
        for (int made = 0; made < first; ++made) {
            if (!MakeEntry(drive.Host("small/" + std::to_string(made)), made)) return story + "refused early";
            story += EntriesText(drive.Windows("small")) + " ";
        }
        const bool refused = !MakeEntry(drive.Host("small/last"), 0) && errno == ENOSPC;
        story += refused ? "refused " : "made ";
        ::unlink(drive.Host("small/0").c_str());
        story += EntriesText(drive.Windows("small"));
        return std::to_string(first) + ": " + story;
    });
    if (!told) GTEST_SKIP() << "this host lets a test mount nothing";
    // tmpfs takes one of its inodes for its root folder.
    EXPECT_EQ(*told, "7: 6 5 4 3 2 1 0 refused 1");
}

struct UnlimitedCase {
    const char* label;
    const char* type;
    const char* options;
};

class FreeFileEntriesUnlimited : public testing::TestWithParam<UnlimitedCase> {};

// A file system that makes inodes as long as it has memory limits no number of entries: it tells none,
// and still says it could be asked.
TEST_P(FreeFileEntriesUnlimited, AreNoneWhereTheFileSystemCountsNoInodes)
{
    const TempDrive drive;
    fs::create_directory(drive.Host("volume"));
    const auto entriesBeforeAndAfterAFile = [&] {
        const std::string empty = EntriesText(drive.Windows("volume"));
        MakeEntry(drive.Host("volume/file"), 0);
        return empty + " " + EntriesText(drive.Windows("volume"));
    };
    const auto told = testing_support::InOwnFileSystem(drive.Host("volume"), GetParam().type, 0, GetParam().options,
                                                       entriesBeforeAndAfterAFile);
    if (!told) GTEST_SKIP() << "this host lets a test mount nothing";
    EXPECT_EQ(*told, "none none");
}

INSTANTIATE_TEST_SUITE_P(FileSystems, FreeFileEntriesUnlimited,
                         testing::Values(UnlimitedCase{"tmpfsWithoutALimit", "tmpfs", "size=1m,nr_inodes=0"},
                                         UnlimitedCase{"ramfs", "ramfs", ""}),
                         testing_support::NamedByLabel());

}  // namespace
