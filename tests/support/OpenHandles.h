// How many descriptors or handles this process holds, to show that an operation leaves none open.
#pragma once

namespace testing_support {

// The number of open file descriptors (Linux) or handles (Windows) of this process.
int OpenHandleCount();

}  // namespace testing_support
