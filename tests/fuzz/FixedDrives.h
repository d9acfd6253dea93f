// The drives a fuzz target maps, the same whatever the machine sets: two nested roots and one
// with a trailing "/", through the tests' drive seam.
#pragma once

#include "DriveSeam.h"

#include <memory>
#include <vector>

// Maps the fixed drives for the rest of the run; every other letter keeps its default.
inline void SetFixedDrives()
{
    static std::vector<std::unique_ptr<testing_support::DriveSeam>> seams;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        seams.push_back(std::make_unique<testing_support::DriveSeam>(letter, std::nullopt));
    }
    seams.push_back(std::make_unique<testing_support::DriveSeam>('D', "/srv/pack-drive"));
    seams.push_back(std::make_unique<testing_support::DriveSeam>('E', "/srv/pack-drive/inner"));
    seams.push_back(std::make_unique<testing_support::DriveSeam>('F', "/tmp/f-drive/"));
}
