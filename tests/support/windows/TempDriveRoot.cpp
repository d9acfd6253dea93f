// TempDrive on Windows hosts: the drive itself, which the test run maps to a scratch folder, emptied before and after.
#include "TempDrive.h"

#include <stdexcept>

namespace testing_support {

namespace fs = std::filesystem;

namespace {

void Empty(const fs::path& root)
{
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(root, error)) RemoveTree(entry.path());
}

// A test that starts on a drive still holding what an earlier one left would fail for a reason of
// not its own: it says what is left instead, which names the culprit.
void ExpectEmpty(const fs::path& root, char letter)
{
    std::error_code error;
    const fs::directory_iterator first(root, error);
    if (error || first == fs::directory_iterator()) return;
    throw std::runtime_error(std::string("drive ") + letter + ": still holds " + first->path().string() +
                             ", which an earlier test left and which could not be removed");
}

}  // namespace

TempDrive::TempDrive(char letter, const fs::path&) : letter_(letter), root_(std::string(1, letter) + ":\\")
{
    // Wine has no DefineDosDeviceW that reaches its drives: the run maps them (scripts/wine-run.sh).
    if (!fs::is_directory(root_)) {
        throw std::runtime_error(std::string("drive ") + letter + ": is not mapped; run the tests through scripts/wine-run.sh");
    }
    Empty(root_);
    ExpectEmpty(root_, letter);
}

TempDrive::~TempDrive() { Empty(root_); }

}  // namespace testing_support
