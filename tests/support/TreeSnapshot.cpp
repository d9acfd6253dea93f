// Tree snapshots for the tests.
#include "TreeSnapshot.h"

#include "TempDrive.h"

#include <gtest/gtest.h>

namespace testing_support {

namespace fs = std::filesystem;

TreeSnapshot Snapshot(const fs::path& root)
{
    TreeSnapshot entries;
    if (!fs::is_directory(fs::symlink_status(root))) return entries;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const struct stat status = StatusOf(entry.path());
        std::string description = std::to_string(status.st_mode) + " ";
        if (S_ISREG(status.st_mode)) description += ReadFile(entry.path());
        if (S_ISLNK(status.st_mode)) description += fs::read_symlink(entry.path()).string();
        entries[fs::relative(entry.path(), root).string()] = description;
    }
    return entries;
}

struct stat StatusOf(const fs::path& path)
{
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status;
}

}  // namespace testing_support
