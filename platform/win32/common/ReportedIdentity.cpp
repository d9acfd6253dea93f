// The files the tests' seam renumbers, kept by the host's own numbers of each.
#include "win32/common/ReportedIdentity.h"

#include <mutex>
#include <vector>

namespace win32::common {

namespace {

struct Renumbered {
    std::uint64_t volume;
    std::uint64_t index;
    FileIdentity reported;
};

std::mutex renumberedMutex;
std::vector<Renumbered> renumbered;

}  // namespace

FileIdentity AsReported(const FileIdentity& host)
{
    const std::lock_guard lock(renumberedMutex);
    for (const Renumbered& file : renumbered) {
        // The host's own numbers, not whether it is the same file: a renumbered index may be unknown.
        if (file.volume == host.volume && file.index == host.index) return file.reported;
    }
    return host;
}

void Renumber(const FileIdentity& host, std::uint64_t index, const std::optional<FileId128>& id)
{
    FileIdentity reported = host;
    reported.index = index;
    reported.id = id;
    const std::lock_guard lock(renumberedMutex);
    renumbered.push_back({host.volume, host.index, reported});
}

void ForgetRenumbered()
{
    const std::lock_guard lock(renumberedMutex);
    renumbered.clear();
}

}  // namespace win32::common
