// Symbolic links on Linux hosts: std::filesystem makes them.
#include "Links.h"

namespace testing_support {

bool LinksAvailable() { return true; }

void MakeLink(const std::filesystem::path& target, const std::filesystem::path& link)
{
    std::filesystem::create_symlink(target, link);
}

void MakeFolderLink(const std::filesystem::path& target, const std::filesystem::path& link)
{
    std::filesystem::create_directory_symlink(target, link);
}

}  // namespace testing_support
