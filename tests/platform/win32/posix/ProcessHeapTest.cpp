// CompactProcessHeap: memory freed inside the heap leaves the resident set.
#include "win32/ProcessHeap.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

// The process's resident set in bytes, as the kernel counts it.
long ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return resident * ::sysconf(_SC_PAGESIZE);
}

TEST(ProcessHeap, FreedBlocksInsideTheHeapGoBackToTheSystem)
{
    // Small blocks come from the heap itself, not from mappings of their own; one kept in every
    // hundred holds the heap's top, so that free alone gives nothing back.
    constexpr std::size_t BlockBytes = 4096;
    constexpr std::size_t Blocks = 8192;  // 32 MiB
    std::vector<std::unique_ptr<char[]>> blocks;
    for (std::size_t i = 0; i < Blocks; ++i) {
        blocks.push_back(std::make_unique<char[]>(BlockBytes));
        blocks.back()[0] = 1;
        blocks.back()[BlockBytes - 1] = 1;
    }
    for (std::size_t i = 0; i < Blocks; ++i) {
        if (i % 100 != 99) blocks[i].reset();
    }
    const long freed = ResidentBytes();
    win32::CompactProcessHeap();
    EXPECT_LT(ResidentBytes(), freed - 16L * 1024 * 1024);
}

}  // namespace
