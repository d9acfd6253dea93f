// SetAccessAndWriteTimes on Linux hosts: utimensat.
#include "FileStamps.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace testing_support {

// Takes both times as whole seconds since the Unix epoch, follows a link to its target, and
// returns false on failure.
bool SetAccessAndWriteTimes(const std::filesystem::path& path, std::int64_t lastAccess, std::int64_t lastWrite)
{
    const timespec stamps[2] = {{static_cast<time_t>(lastAccess), 0}, {static_cast<time_t>(lastWrite), 0}};
    return ::utimensat(AT_FDCWD, path.c_str(), stamps, 0) == 0;
}

}  // namespace testing_support
