// TempDrive on Linux hosts: a new folder under the temporary folder, the drive pointed at it through the seam.
#include "TempDrive.h"

#include <cstdio>
#include <random>
#include <stdexcept>

namespace testing_support {

namespace fs = std::filesystem;

namespace {

// A new empty folder under `base`, by a name that no other test took.
fs::path MakeUniqueFolder(const fs::path& base)
{
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, "tamborels-drive-%08x", static_cast<unsigned>(random()));
        const fs::path folder = base / name;
        if (fs::create_directory(folder)) return folder;
    }
    throw std::runtime_error("cannot make a temporary drive under " + base.string());
}

}  // namespace

TempDrive::TempDrive(char letter, const fs::path& base)
    : letter_(letter),
      root_(MakeUniqueFolder(base.empty() ? fs::temp_directory_path() : base)),
      seam_(std::make_unique<DriveSeam>(letter, root_))
{
}

TempDrive::~TempDrive()
{
    seam_.reset();
    RemoveTree(root_);
}

}  // namespace testing_support
