// CompactProcessHeap: memory freed inside the heap leaves the resident set.
#include "win32/ProcessHeap.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <vector>

namespace {

// Whether AddressSanitizer's runtime, and with it its allocator, stands in for glibc's: the tests
// of this folder are built without the sanitizers, but a program linked with them gets its malloc.
bool UnderAddressSanitizer() { return ::dlsym(RTLD_DEFAULT, "__asan_init") != nullptr; }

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
    if (UnderAddressSanitizer()) {
        GTEST_SKIP() << "AddressSanitizer's allocator keeps freed blocks in quarantine, out of glibc's heap";
    }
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
