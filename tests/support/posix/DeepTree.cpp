// MakeDeepTree on Linux hosts: a level at a time from inside, as no single path may name the bottom.
#include "DeepTree.h"

#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

namespace testing_support {

namespace fs = std::filesystem;

namespace {

// Puts the current folder back on every way out.
class CurrentFolderKept {
public:
    CurrentFolderKept() : previous_(fs::current_path()) {}
    ~CurrentFolderKept() { fs::current_path(previous_); }
    CurrentFolderKept(const CurrentFolderKept&) = delete;
    CurrentFolderKept& operator=(const CurrentFolderKept&) = delete;

private:
    fs::path previous_;
};

}  // namespace

void MakeDeepTree(const fs::path& top, int levels)
{
    const CurrentFolderKept kept;
    fs::create_directory(top);
    fs::current_path(top);
    for (int level = 0; level < levels; ++level) {
        if (::mkdir("d", 0777) != 0 || ::chdir("d") != 0) {
            throw std::runtime_error("cannot make level " + std::to_string(level) + " under " + top.string());
        }
    }
}

}  // namespace testing_support
