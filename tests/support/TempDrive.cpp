// TempDrive and the small file helpers of the tests.
#include "TempDrive.h"

#include "win32/CodePage.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testing_support {

namespace fs = std::filesystem;

// Maps root-relative names to drive paths and gives the tests whole-file writing, reading and tree
// removal on host paths.
std::u16string TempDrive::Windows(const std::string& relative) const
{
    std::string path = std::string(1, letter_) + ":\\" + relative;
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    return win32::AnsiToWide(path);
}

void WriteFile(const fs::path& path, const std::string& content)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    // A failed open leaves the stream failed as well, so this one check covers it.
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string ReadFile(const fs::path& path)
{
    // A file that cannot be opened gives an empty string, not an exception.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void RemoveTree(const fs::path& path)
{
    std::error_code error;
    // Windows deletes no read-only file: every entry, the first too, gets its write right back.
    if (!fs::is_symlink(fs::symlink_status(path, error))) {
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, error);
    }
    for (auto it = fs::recursive_directory_iterator(path, fs::directory_options::skip_permission_denied, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        // Runs before the increment descends, so a closed folder is opened only once its owner has
        // the rights back. Links are passed over because permissions would follow them to a target
        // outside the tree.
        if (!it->is_symlink()) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
    }
    fs::remove_all(path, error);
}

}  // namespace testing_support
