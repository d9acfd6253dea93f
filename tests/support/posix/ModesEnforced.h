// Permission refusals for a Linux test that runs as root: the file modes bind the test's thread as they bind any other user.
#pragma once

#include <cstdint>

namespace testing_support {

// While it lives, the calling thread is refused whatever the modes of files and folders refuse,
// root or not: the capabilities that pass over them (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH) leave
// its effective set, and are back when it goes. The thread may still change the modes of its own
// files. Without root it changes nothing: the modes bind already.
class ModesEnforced {
public:
    ModesEnforced();
    ~ModesEnforced();
    ModesEnforced(const ModesEnforced&) = delete;
    ModesEnforced& operator=(const ModesEnforced&) = delete;

private:
    std::uint32_t effective_[2] = {};
};

}  // namespace testing_support
