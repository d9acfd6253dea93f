// Sets the last access and last write times of a file, for the tests of the dates the setup reads.
#pragma once

#include <cstdint>
#include <filesystem>

namespace testing_support {

// Gives the file `path` these times, in whole seconds since 1 January 1970 (UTC); false when the
// host refuses.
bool SetAccessAndWriteTimes(const std::filesystem::path& path, std::int64_t lastAccess, std::int64_t lastWrite);

}  // namespace testing_support
