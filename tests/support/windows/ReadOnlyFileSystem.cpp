// Read-only file systems on Windows hosts: a test cannot make one (a read-only volume needs an administrator's tools).
#include "ReadOnlyFileSystem.h"

namespace testing_support {

std::optional<std::string> InReadOnlyFileSystem(const std::filesystem::path&, const std::function<std::string()>&)
{
    return std::nullopt;
}

}  // namespace testing_support
