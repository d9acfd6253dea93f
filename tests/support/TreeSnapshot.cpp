// Tree snapshots for the tests, by std::filesystem alone.
#include "TreeSnapshot.h"

#include "TempDrive.h"

namespace testing_support {

namespace fs = std::filesystem;

// Walks the tree once and renders each entry as one string, so two snapshots compare equal when no
// recorded property differs. Times are not recorded: rewriting a file with the same content goes
// unseen.
TreeSnapshot Snapshot(const fs::path& root)
{
    TreeSnapshot entries;
    if (!fs::is_directory(fs::symlink_status(root))) return entries;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const fs::file_status status = entry.symlink_status();
        // The mode is written in decimal, so 0644 shows as 420.
        std::string description = std::to_string(static_cast<int>(status.type())) + " " +
                                  std::to_string(static_cast<unsigned>(status.permissions())) + " ";
        if (fs::is_regular_file(status)) description += ReadFile(entry.path());
        if (fs::is_symlink(status)) description += fs::read_symlink(entry.path()).string();
        entries[fs::relative(entry.path(), root).string()] = description;
    }
    return entries;
}

}  // namespace testing_support
