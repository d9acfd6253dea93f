// GetDiskFreeSpaceExW and GetFreeFileEntries on every host: the host's figures of the volume, or those a test set.
#include "win32/DiskSpace.h"

#include "win32/FaultSeam.h"
#include "win32/common/HostFiles.h"

#include <atomic>

namespace win32 {

namespace {

// The free space and file entries a test reports instead of the volume's; the largest value stands for none.
constexpr std::uint64_t NoneSet = ~std::uint64_t{0};
std::atomic<std::uint64_t> reportedFreeSpace{NoneSet};
std::atomic<std::uint64_t> reportedFreeEntries{NoneSet};

}  // namespace

void ReportFreeSpace(std::optional<std::uint64_t> bytes) { reportedFreeSpace = bytes.value_or(NoneSet); }

void ReportFreeFileEntries(std::optional<std::uint64_t> entries) { reportedFreeEntries = entries.value_or(NoneSet); }

bool GetDiskFreeSpaceExW(const WideString& folder, std::uint64_t& freeBytesAvailableToCaller,
                         std::uint64_t& totalNumberOfBytes, std::uint64_t& totalNumberOfFreeBytes)
{
    const auto path = host::HostPathOf(folder);
    const auto space = path ? host::SpaceOf(*path) : std::nullopt;
    if (!space) return false;
    const std::uint64_t reported = reportedFreeSpace;
    freeBytesAvailableToCaller = reported == NoneSet ? space->freeToCaller : reported;
    totalNumberOfBytes = space->total;
    totalNumberOfFreeBytes = reported == NoneSet ? space->free : reported;
    return true;
}

bool GetFreeFileEntries(const WideString& folder, std::optional<std::uint64_t>& entries)
{
    const auto path = host::HostPathOf(folder);
    const auto space = path ? host::SpaceOf(*path) : std::nullopt;
    if (!space) return false;
    const std::uint64_t reported = reportedFreeEntries;
    entries = reported == NoneSet ? space->freeEntries : reported;
    return true;
}

}  // namespace win32
