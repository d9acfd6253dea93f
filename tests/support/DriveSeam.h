// The one place where a test points a drive letter at a folder of its own.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace testing_support {

// Points drive `letter` at the host folder `folder` while the object lives, or, without a
// folder, leaves the letter to its default; afterwards the drive is as it was.
class DriveSeam {
public:
    DriveSeam(char letter, const std::optional<std::filesystem::path>& folder);
    ~DriveSeam();
    DriveSeam(const DriveSeam&) = delete;
    DriveSeam& operator=(const DriveSeam&) = delete;

private:
    char letter_;
    // What undoing the seam needs: the value to put back on Linux, our definition to take off on Windows.
    std::optional<std::u16string> undo_;
};

}  // namespace testing_support
