// TempDrive: a fresh host folder that stands for one drive letter for the life of a test.
#pragma once

#include "DriveSeam.h"

#include <filesystem>
#include <memory>
#include <string>

namespace testing_support {

class TempDrive {
public:
    // Makes a new empty folder under the temporary folder (or under `base` when
    // given) and points drive `letter` at it.
    explicit TempDrive(char letter = 'T', const std::filesystem::path& base = {});
    ~TempDrive();
    TempDrive(const TempDrive&) = delete;
    TempDrive& operator=(const TempDrive&) = delete;

    const std::filesystem::path& Root() const { return root_; }
    // The host path of a name under the root ("a/b.txt").
    std::filesystem::path Host(const std::string& relative) const { return root_ / relative; }
    // The Windows form of a name under the root, "a\b.txt" giving "T:\a\b.txt".
    std::u16string Windows(const std::string& relative = "") const;

private:
    char letter_;
    std::filesystem::path root_;
    std::unique_ptr<DriveSeam> seam_;
};

// Writes `content` to the host file `path`, creating its folders.
void WriteFile(const std::filesystem::path& path, const std::string& content = "data");
std::string ReadFile(const std::filesystem::path& path);

// Removes a tree whatever its modes, for clean-up.
void RemoveTree(const std::filesystem::path& path);

}  // namespace testing_support
