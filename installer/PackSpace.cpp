// SpaceProblem: the pack's need, in whole clusters with a reserve, against the space free to this user.
#include "PackSpace.h"

#include "SetupReport.h"

#include "win32/DiskSpace.h"
#include "win32/ErrorText.h"
#include "win32/LastError.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {

// A file takes whole clusters on the disk; NTFS's are 4 KiB unless the volume was made otherwise.
constexpr std::uint64_t Cluster = 4096;
// What the pack may not take of the last free space: the file system's own records of the new
// entries, the install log, and room for the system to go on working.
constexpr std::uint64_t Reserve = 16 * 1024 * 1024;
// The files and folders beside the pack's: the private folder and what it keeps, the install log,
// and room for the system to make a few of its own.
constexpr std::uint64_t EntriesReserve = 64;

std::string SizeText(std::uint64_t bytes)
{
    constexpr const char* Units[] = {"KB", "MB", "GB", "TB"};
    if (bytes < 1024) return std::to_string(bytes) + " bytes";
    double value = static_cast<double>(bytes) / 1024;
    std::size_t unit = 0;
    while (value >= 1024 && unit + 1 < std::size(Units)) {
        value /= 1024;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", value, Units[unit]);
    return text;
}

// The target's volume as the user knows it: its drive, or the target itself where no letter names it.
std::string VolumeOf(const FolderPaths& target)
{
    const std::string& text = target.text;
    if (text.size() >= 2 && text[1] == ':') return "drive " + text.substr(0, 2);
    return "the drive of " + text;
}

}  // namespace

std::uint64_t SpaceNeeded::Total() const { return copies + content + Reserve; }

std::uint64_t SpaceNeeded::EntriesTotal() const { return entries + EntriesReserve; }

std::optional<std::uint64_t> FreeEntriesOf(const FolderPaths& target)
{
    std::optional<std::uint64_t> entries;
    if (win32::GetFreeFileEntries(target.wide, entries)) return entries;
    return std::nullopt;
}

std::string EntriesProblem(const SpaceNeeded& needed, const std::optional<std::uint64_t>& free, const FolderPaths& target)
{
    if (!free) return {};
    Report.Note("The pack needs " + std::to_string(needed.EntriesTotal()) + " files and folders on " + VolumeOf(target) +
                ", and it takes " + std::to_string(*free) + " more");
    if (needed.EntriesTotal() <= *free) return {};
    return "There is not enough room on " + VolumeOf(target) + " for the pack's files: it needs " +
           std::to_string(needed.EntriesTotal()) + " more files and folders there, and the drive takes only " +
           std::to_string(*free) + " more, whatever space is free. Remove files you no longer need from the drive, "
           "then start the setup again.";
}

std::uint64_t BytesOnDisk(std::uint64_t bytes) { return std::max<std::uint64_t>(Cluster, (bytes + Cluster - 1) / Cluster * Cluster); }

std::uint64_t BytesOnDisk(const archives::Member& member) { return BytesOnDisk(member.size); }

std::optional<std::uint64_t> FreeSpaceOf(const FolderPaths& target)
{
    std::uint64_t free = 0;
    std::uint64_t total = 0;
    std::uint64_t totalFree = 0;
    if (win32::GetDiskFreeSpaceExW(target.wide, free, total, totalFree)) return free;
    Report.Note("The free space on " + VolumeOf(target) + " cannot be read (" +
                win32::SystemErrorText(win32::GetLastError()) + "): the installation goes on");
    return std::nullopt;
}

bool RanFull(const FolderPaths& target)
{
    std::uint64_t free = 0;
    std::uint64_t total = 0;
    std::uint64_t totalFree = 0;
    if (win32::GetDiskFreeSpaceExW(target.wide, free, total, totalFree) && free < Reserve) return true;
    std::optional<std::uint64_t> entries;
    return win32::GetFreeFileEntries(target.wide, entries) && entries && *entries == 0;
}

std::string RanFullMessage(const FolderPaths& target, const std::string& what)
{
    return "There is not enough space on " + VolumeOf(target) + " for the pack: " + what +
           ". Free some space on the drive, then start the setup again.";
}

std::string SpaceProblem(const SpaceNeeded& needed, const std::optional<std::uint64_t>& free, const FolderPaths& target)
{
    if (!free) return {};
    Report.Note("The pack needs " + std::to_string(needed.Total()) + " bytes on " + VolumeOf(target) + ", and " +
                std::to_string(*free) + " are free to this user");
    if (needed.Total() <= *free) return {};
    return "There is not enough space on " + VolumeOf(target) + " for the pack: it needs " +
           SizeText(needed.Total()) + " there, and " + SizeText(*free) +
           " are free. Free some space on the drive, then start the setup again.";
}
