// TwoFileSystems: a fixture with drive S on the memory file system and drive T on the disk.
#pragma once

#include "TempDrive.h"
#include "TreeSnapshot.h"
#include "posix/HostStatus.h"

#include <gtest/gtest.h>

namespace testing_support {

// Drive S lives on the memory file system, drive T on the disk that holds the temporary folder.
class TwoFileSystems : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(StatusOf(memory.Root()).st_dev, StatusOf(disk.Root()).st_dev) << "needs two file systems";
    }

    TempDrive memory{'S', "/dev/shm"};
    TempDrive disk{'T'};
};

}  // namespace testing_support
