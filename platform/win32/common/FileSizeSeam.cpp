// The seam that makes a file's size read short at its next open, on every host: found by its identity.
#include "win32/FaultSeam.h"

#include "win32/FileIdentity.h"
#include "win32/common/ReportedSize.h"

#include <mutex>
#include <utility>
#include <vector>

namespace win32 {

namespace {

std::mutex plantedLock;
std::vector<std::pair<FileIdentity, std::uint64_t>> plantedSizes;

}  // namespace

bool ReportSizeAtNextOpen(const WideString& path, std::uint64_t size)
{
    const std::optional<FileIdentity> file = GetFileIdentityW(path);
    if (!file) return false;
    const std::scoped_lock lock(plantedLock);
    plantedSizes.emplace_back(*file, size);
    return true;
}

namespace common {

std::optional<std::uint64_t> TakeReportedSize(const WideString& path)
{
    {
        const std::scoped_lock lock(plantedLock);
        if (plantedSizes.empty()) return std::nullopt;
    }
    const std::optional<FileIdentity> file = GetFileIdentityW(path);
    if (!file) return std::nullopt;
    const std::scoped_lock lock(plantedLock);
    for (auto planted = plantedSizes.begin(); planted != plantedSizes.end(); ++planted) {
        if (SameFile(planted->first, *file)) {
            const std::uint64_t size = planted->second;
            plantedSizes.erase(planted);
            return size;
        }
    }
    return std::nullopt;
}

}  // namespace common

}  // namespace win32
