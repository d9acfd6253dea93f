// A waiter for held files that records each wait instead of sleeping, and grants as many as a test says.
#pragma once

#include "win32/HeldFiles.h"

#include <cstddef>
#include <limits>
#include <vector>

namespace testing_support {

class RecordingWaiter : public win32::HeldFileWaiter {
public:
    bool WaitBeforeRetry(const WideString& path, win32::DWORD error, win32::DWORD pauseMs) override
    {
        if (pauses.size() >= grants) return false;
        paths.push_back(path);
        errors.push_back(error);
        pauses.push_back(pauseMs);
        return true;
    }
    void StillHeld(const WideString& path, win32::DWORD) override { stillHeld.push_back(path); }

    void Clear()
    {
        paths.clear();
        errors.clear();
        pauses.clear();
        stillHeld.clear();
    }

    // How many waits it grants; every later one it refuses.
    std::size_t grants = std::numeric_limits<std::size_t>::max();
    std::vector<WideString> paths;
    std::vector<win32::DWORD> errors;
    std::vector<win32::DWORD> pauses;
    std::vector<WideString> stillHeld;
};

}  // namespace testing_support
